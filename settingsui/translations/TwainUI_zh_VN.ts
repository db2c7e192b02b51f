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
        <translation>OK</translation>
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
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Hủy</translation>
    </message>
</context>
</TS>
