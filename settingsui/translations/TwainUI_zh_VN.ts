<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="vi">
<context>
    <name>Dialog_progress_ui</name>
    <message>
        <source>Dialog</source>
        <translation>Trạng thái quét</translation>
    </message>
    <message>
        <source>Cancel Scan</source>
        <translation>Hủy quét</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Hoàn tất quét</translation>
    </message>
    <message>
        <source>start scanning</source>
        <translation>Bắt đầu quét...</translation>
    </message>
    <message>
        <source>Start scan...</source>
        <translation>Bắt đầu quét...</translation>
    </message>
    <message>
        <source>stop scanning</source>
        <translation>Đang dừng quét...</translation>
    </message>
    <message>
        <source>Scan completed</source>
        <translation>Quét hoàn tất</translation>
    </message>
    <message>
        <source>image recived:</source>
        <translation>Ảnh đã nhận:</translation>
    </message>
    <message>
        <source>Total scanned images: %1</source>
        <translation>Tổng số ảnh đã quét: %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Hủy</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Đồng ý</translation>
    </message>
    <message>
        <source>Select source</source>
        <translation>Chọn nguồn</translation>
    </message>
</context>
<context>
    <name>Manager</name>
    <message>
        <source>Prompt</source>
        <translation>Thông báo</translation>
    </message>
</context>
<context>
    <name>Dialog_abnormal_img_select</name>
    <message>
        <source>Dialog</source>
        <translation>Ảnh bất thường</translation>
    </message>
    <message>
        <source>Reserve</source>
        <translation>Giữ ảnh</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Bỏ ảnh</translation>
    </message>
</context>
<context>
    <name>setPicClrTool</name>
    <message>
        <source>自定义色调曲线</source>
        <translation>Đường cong tông màu tùy chỉnh</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>Tùy chỉnh</translation>
    </message>
    <message>
        <source>负片（RGB）</source>
        <translation>Âm bản (RGB)</translation>
    </message>
    <message>
        <source>彩色负片（RGB）</source>
        <translation>Âm bản màu (RGB)</translation>
    </message>
    <message>
        <source>较暗（RGB）</source>
        <translation>Tối hơn (RGB)</translation>
    </message>
    <message>
        <source>较亮（RGB）</source>
        <translation>Sáng hơn (RGB)</translation>
    </message>
    <message>
        <source>RGB</source>
        <translation>RGB</translation>
    </message>
    <message>
        <source>灰</source>
        <translation>Xám</translation>
    </message>
    <message>
        <source>红</source>
        <translation>Đỏ</translation>
    </message>
    <message>
        <source>蓝</source>
        <translation>Lam</translation>
    </message>
    <message>
        <source>绿</source>
        <translation>Lục</translation>
    </message>
    <message>
        <source>初始化</source>
        <translation>Khởi tạo</translation>
    </message>
    <message>
        <source>输入：</source>
        <translation>Đầu vào:</translation>
    </message>
    <message>
        <source>输出：</source>
        <translation>Đầu ra:</translation>
    </message>
</context>
<context>
    <name>Widget</name>
    <message>
        <source>zuobiaozhou</source>
        <translation>Trục tọa độ</translation>
    </message>
</context>
<context>
    <name>CutPaperTool</name>
    <message>
        <source>自定义扫描区域</source>
        <translation>Vùng quét tùy chỉnh</translation>
    </message>
    <message>
        <source>纸张尺寸：</source>
        <translation>Khổ giấy:</translation>
    </message>
    <message>
        <source>DPI(像素/英寸)：</source>
        <translation>DPI (điểm ảnh/inch):</translation>
    </message>
    <message>
        <source>单位：</source>
        <translation>Đơn vị:</translation>
    </message>
    <message>
        <source>毫米（mm）</source>
        <translation>Milimét (mm)</translation>
    </message>
    <message>
        <source>英寸（in)</source>
        <translation>Inch (in)</translation>
    </message>
    <message>
        <source>像素（px）</source>
        <translation>Điểm ảnh (px)</translation>
    </message>
    <message>
        <source>初始化选择区域</source>
        <translation>Khởi tạo vùng chọn</translation>
    </message>
</context>
<context>
    <name>Dialog_fillEdge</name>
    <message>
        <source>Dialog</source>
        <translation>Màu nền lấp đầy</translation>
    </message>
    <message>
        <source>Red:</source>
        <translation>Đỏ:</translation>
    </message>
    <message>
        <source>Green:</source>
        <translation>Lục:</translation>
    </message>
    <message>
        <source>Blue:</source>
        <translation>Lam:</translation>
    </message>
    <message>
        <source>PushButton</source>
        <translation>Sửa màu...</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Khôi phục</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Đồng ý</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Hủy</translation>
    </message>
</context>
<context>
    <name>Dialog_device_select</name>
    <message>
        <source>Dialog</source>
        <translation>Chọn thiết bị</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Đồng ý</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Hủy</translation>
    </message>
</context>
<context>
    <name>Dialog_Input</name>
    <message>
        <source>Cancel</source>
        <translation>Hủy</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>Nhập</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Đồng ý</translation>
    </message>
    <message>
        <source>The content can not be empty</source>
        <translation>Nội dung không được để trống</translation>
    </message>
    <message>
        <source>tips</source>
        <translation>Thông báo</translation>
    </message>
    <message>
        <source>输入：</source>
        <translation>Nhập:</translation>
    </message>
</context>
<context>
    <name>Dialog_Source_Select</name>
    <message>
        <source>tips</source>
        <translation>Thông báo</translation>
    </message>
    <message>
        <source>Select source</source>
        <translation>Chọn nguồn</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Đồng ý</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Hủy</translation>
    </message>
    <message>
        <source>Load library failed</source>
        <translation>Không tải được thư viện</translation>
    </message>
    <message>
        <source>Find function failed</source>
        <translation>Không tìm thấy hàm</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>default_setting</source>
        <translation>Cấu hình mặc định</translation>
    </message>
</context>
<context>
    <name>lumo_settingdialog</name>
    <message>
        <source> ?</source>
        <translation>?</translation>
    </message>
    <message>
        <source>&lt;p&gt;Device model: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;Kiểu máy: %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Driver version: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;Phiên bản trình điều khiển: %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Firmware number: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;Phiên bản phần mềm: %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;History count: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;Số lần quét: %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Roller count: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;Số lần dùng con lăn: %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Serial number: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;Số sê-ri: %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Add new</source>
        <translation>Thêm mới</translation>
    </message>
    <message>
        <source>Add new scheme</source>
        <translation>Đặt tên cấu hình</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the configuration </source>
        <translation>Bạn có chắc muốn xóa cấu hình </translation>
    </message>
    <message>
        <source>Are you sure you want to delete the configuration?</source>
        <translation>Bạn có chắc muốn xóa tất cả cấu hình?</translation>
    </message>
    <message>
        <source>Config Files(*.cfg)</source>
        <translation>Tệp cấu hình(*.cfg)</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Xóa</translation>
    </message>
    <message>
        <source>Delete all</source>
        <translation>Xóa tất cả</translation>
    </message>
    <message>
        <source>Edit color...</source>
        <translation>Sửa màu...</translation>
    </message>
    <message>
        <source>Export template</source>
        <translation>Xuất mẫu</translation>
    </message>
    <message>
        <source>Export template failed.</source>
        <translation>Xuất mẫu thất bại.</translation>
    </message>
    <message>
        <source>Fill background fill with custom color</source>
        <translation>Tô nền bằng màu tùy chỉnh</translation>
    </message>
    <message>
        <source>Import template</source>
        <translation>Nhập mẫu</translation>
    </message>
    <message>
        <source>Import template failed.</source>
        <translation>Nhập mẫu thất bại.</translation>
    </message>
    <message>
        <source>Not supported</source>
        <translation>Không hỗ trợ</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>Mở tệp</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Thông báo</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Khôi phục</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Lưu</translation>
    </message>
    <message>
        <source>Select save  path</source>
        <translation>Chọn nơi lưu</translation>
    </message>
    <message>
        <source>The configuration scheme already exists</source>
        <translation>Cấu hình này đã tồn tại</translation>
    </message>
    <message>
        <source>The current parameter settings are inconsistent with the configuration scheme '%1'. To use the configuration scheme '%1' parameters, please click the restore button</source>
        <translation>Các thông số hiện tại khác với cấu hình '%1'. Để dùng thông số của cấu hình '%1', hãy nhấn nút Khôi phục</translation>
    </message>
    <message>
        <source>The funtion is unsupported</source>
        <translation>Phiên bản này không hỗ trợ chức năng này.</translation>
    </message>
    <message>
        <source>about </source>
        <translation>Giới thiệu </translation>
    </message>
    <message>
        <source>about...</source>
        <translation>Giới thiệu...</translation>
    </message>
    <message>
        <source>be sure to delete the configuration</source>
        <translation>Xóa cấu hình</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>Hủy</translation>
    </message>
    <message>
        <source>configuration scheme management</source>
        <translation>Quản lý cấu hình</translation>
    </message>
    <message>
        <source>custom tone curve</source>
        <translation>Đường cong màu</translation>
    </message>
    <message>
        <source>existing configuration scheme</source>
        <translation>Cấu hình hiện có:</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>Đồng ý</translation>
    </message>
    <message>
        <source>regional crop</source>
        <translation>Cắt vùng</translation>
    </message>
    <message>
        <source>scan</source>
        <translation>Quét</translation>
    </message>
    <message>
        <source>tips</source>
        <translation>Thông báo</translation>
    </message>
    <message>
        <source>This function may cause a decrease in the speed of drawing.</source>
        <translation>Chức năng này có thể làm giảm tốc độ xuất ảnh.</translation>
    </message>
</context>
<context>
    <name>Dialog_Twain_Source_Select</name>
    <message>
        <source>Select source</source>
        <translation>Chọn nguồn</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Đồng ý</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Hủy</translation>
    </message>
</context>
</TS>
