<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="vi_VN">
  <context>
    <name>MainWindow</name>
    <message>
      <source>act_open</source>
      <translation>Mở...</translation>
    </message>
    <message>
      <source>act_insert</source>
      <translation>Chèn tệp cục bộ...</translation>
    </message>
    <message>
      <source>act_save</source>
      <translation>Lưu</translation>
    </message>
    <message>
      <source>act_saveAs</source>
      <translation>Lưu thành...</translation>
    </message>
    <message>
      <source>act_Export</source>
      <translation>Xuất...</translation>
    </message>
    <message>
      <source>act_closeFile</source>
      <translation>Đóng mục đã chọn</translation>
    </message>
    <message>
      <source>act_closeAll</source>
      <translation>Đóng tất cả các mục</translation>
    </message>
    <message>
      <source>act_deleteFile</source>
      <translation>Xóa mục đã chọn</translation>
    </message>
    <message>
      <source>act_imageInfo</source>
      <translation>Thông tin hình ảnh...</translation>
    </message>
    <message>
      <source>act_exit</source>
      <translation>Thoát</translation>
    </message>
    <message>
      <source>act_ftpUpload</source>
      <translation>Tải lên FTP</translation>
    </message>
    <message>
      <source>act_httpUpload</source>
      <translation>Tải lên HTTP</translation>
    </message>
    <message>
      <source>act_sambaUpload</source>
      <translation>Tải lên Samba</translation>
    </message>
    <message>
      <source>act_autoSave</source>
      <translation>Tự động lưu</translation>
    </message>
    <message>
      <source>act_selectDevice</source>
      <translation>Chọn nguồn thiết bị...</translation>
    </message>
    <message>
      <source>act_scannerSettings</source>
      <translation>Cài đặt quét</translation>
    </message>
    <message>
      <source>act_acquire</source>
      <translation>Quét</translation>
    </message>
    <message>
      <source>reacquire</source>
      <translation>Quét lại</translation>
    </message>
    <message>
      <source>act_acquireSingle</source>
      <translation>Quét một trang</translation>
    </message>
    <message>
      <source>act_acquireInto</source>
      <translation>Quét vào...</translation>
    </message>
    <message>
      <source>act_acquireIntoLocal</source>
      <translation>Quét nhanh vào vị trí đã chọn</translation>
    </message>
    <message>
      <source>act_insertFromScanner</source>
      <translation>Chèn từ bản quét...</translation>
    </message>
    <message>
      <source>act_fullscreen</source>
      <translation>Hiển thị toàn màn hình</translation>
    </message>
    <message>
      <source>act_fitWindowSize</source>
      <translation>Vừa kích thước khung xem</translation>
    </message>
    <message>
      <source>act_fitWindowWidth</source>
      <translation>Vừa chiều rộng khung xem</translation>
    </message>
    <message>
      <source>act_realSize</source>
      <translation>Kích thước thực</translation>
    </message>
    <message>
      <source>act_zoomIn</source>
      <translation>Phóng to</translation>
    </message>
    <message>
      <source>act_zoomOut</source>
      <translation>Thu nhỏ</translation>
    </message>
    <message>
      <source>act_frag1x1</source>
      <translation>1 * 1</translation>
    </message>
    <message>
      <source>act_frag2x2</source>
      <translation>2 * 2</translation>
    </message>
    <message>
      <source>act_frag4x4</source>
      <translation>4 * 4</translation>
    </message>
    <message>
      <source>act_fragCustom</source>
      <translation>Bố cục tùy chỉnh</translation>
    </message>
    <message>
      <source>act_toolBar</source>
      <translation>Thanh công cụ</translation>
    </message>
    <message>
      <source>act_statusBar</source>
      <translation>Thanh trạng thái</translation>
    </message>
    <message>
      <source>act_thumbnailBar</source>
      <translation>Thanh hình thu nhỏ</translation>
    </message>
    <message>
      <source>act_colorInfo</source>
      <translation>Thông tin màu sắc</translation>
    </message>
    <message>
      <source>act_previous</source>
      <translation>Trang trước</translation>
    </message>
    <message>
      <source>act_next</source>
      <translation>Trang sau</translation>
    </message>
    <message>
      <source>act_first</source>
      <translation>Trang đầu</translation>
    </message>
    <message>
      <source>act_last</source>
      <translation>Trang cuối</translation>
    </message>
    <message>
      <source>act_openPageNum</source>
      <translation>Chuyển đến...</translation>
    </message>
    <message>
      <source>act_sortPages</source>
      <translation>Sắp xếp sách</translation>
    </message>
    <message>
      <source>act_adjust</source>
      <translation>Độ sáng/Độ tương phản/Gamma...</translation>
    </message>
    <message>
      <source>act_90Left</source>
      <translation>Xoay trái 90 độ</translation>
    </message>
    <message>
      <source>act_90Right</source>
      <translation>Xoay phải 90 độ</translation>
    </message>
    <message>
      <source>act_180</source>
      <translation>Xoay 180 độ</translation>
    </message>
    <message>
      <source>act_multiRotate</source>
      <translation>Xoay nhiều trang...</translation>
    </message>
    <message>
      <source>act_autoRotateSelected</source>
      <translation>Tự động xoay các mục đã chọn</translation>
    </message>
    <message>
      <source>act_autoRotateAll</source>
      <translation>Tự động xoay tất cả các mục</translation>
    </message>
    <message>
      <source>act_autoCrop</source>
      <translation>Cắt/ Chỉnh nghiêng/ Xóa viền đen...</translation>
    </message>
    <message>
      <source>act_imageEdit</source>
      <translation>Chỉnh sửa hình ảnh...</translation>
    </message>
    <message>
      <source>act_discardBlank</source>
      <translation>Tự động xóa trang trắng</translation>
    </message>
    <message>
      <source>act_splitImage_h</source>
      <translation>Chia theo chiều ngang</translation>
    </message>
    <message>
      <source>act_splitImage</source>
      <translation>Chia theo chiều dọc</translation>
    </message>
    <message>
      <source>act_signIn</source>
      <translation>Đăng nhập...</translation>
    </message>
    <message>
      <source>act_passwordChange</source>
      <translation>Đổi mật khẩu...</translation>
    </message>
    <message>
      <source>act_signOut</source>
      <translation>Đăng xuất</translation>
    </message>
    <message>
      <source>act_log</source>
      <translation>Quản lý nhật ký...</translation>
    </message>
    <message>
      <source>act_device_log</source>
      <translation>Xuất nhật ký thiết bị...</translation>
    </message>
    <message>
      <source>act_driver_log</source>
      <translation>Xuất nhật ký trình điều khiển...</translation>
    </message>
    <message>
      <source>act_clrCache</source>
      <translation>Cài đặt bộ nhớ đệm...</translation>
    </message>
    <message>
      <source>act_clearRoller</source>
      <translation>Xóa bộ đếm con lăn</translation>
    </message>
    <message>
      <source>act_feedback</source>
      <translation>Ý kiến và phản hồi...</translation>
    </message>
    <message>
      <source>act_help</source>
      <translation>Trợ giúp</translation>
    </message>
    <message>
      <source>act_about</source>
      <translation>Giới thiệu...</translation>
    </message>
    <message>
      <source>auto save</source>
      <translation>Tự động lưu</translation>
    </message>
    <message>
      <source>menu_file</source>
      <translation>Tệp</translation>
    </message>
    <message>
      <source>menu_scan</source>
      <translation>Quét</translation>
    </message>
    <message>
      <source>menu_view</source>
      <translation>Xem</translation>
    </message>
    <message>
      <source>menu_Auto_Image_Size</source>
      <translation>Kích thước hình ảnh tự động</translation>
    </message>
    <message>
      <source>menu_page</source>
      <translation>Trang</translation>
    </message>
    <message>
      <source>menu_image</source>
      <translation>Hình ảnh</translation>
    </message>
    <message>
      <source>menuRotate</source>
      <translation>Xoay</translation>
    </message>
    <message>
      <source>menu_user</source>
      <translation>Người dùng</translation>
    </message>
    <message>
      <source>menu_info</source>
      <translation>Thông tin</translation>
    </message>
    <message>
      <source>menu_language</source>
      <translation>Ngôn ngữ</translation>
    </message>
    <message>
      <source>toolBar</source>
      <translation>Thanh công cụ</translation>
    </message>
    <message>
      <source>Question</source>
      <translation>Hỏi</translation>
    </message>
    <message>
      <source>TervanaScan</source>
      <translation>TervanaScan</translation>
    </message>
    <message>
      <source>Please go to 'Menu Bar -&gt;Scan' to select a device</source>
      <translation>Vui lòng vào 'Thanh menu -&gt;Quét' để chọn thiết bị</translation>
    </message>
    <message>
      <source>Device %1 is open</source>
      <translation>Thiết bị %1 đã mở</translation>
    </message>
    <message>
      <source>Prompt</source>
      <translation>Thông báo</translation>
    </message>
    <message>
      <source>This action cannot be undone. Please confirm whether you wish to proceed?</source>
      <translation>Thao tác này không thể hoàn tác. Vui lòng xác nhận bạn có muốn tiếp tục không?</translation>
    </message>
    <message>
      <source>This scan is complete. Do you want to continue scanning?</source>
      <translation>Lần quét này đã hoàn tất. Bạn có muốn tiếp tục quét không?</translation>
    </message>
    <message>
      <source>when switching pictures, save the edited pictures directly without reminding</source>
      <translation>Khi chuyển hình, lưu ngay hình đã chỉnh sửa mà không nhắc lại</translation>
    </message>
    <message>
      <source>modified, save it?</source>
      <translation>Đã sửa đổi, có lưu không?</translation>
    </message>
    <message>
      <source>%1 page(s) could not be saved to the cache.</source>
      <translation>Không thể lưu %1 trang vào bộ nhớ đệm.</translation>
    </message>
    <message>
      <source>A scanned page could not be saved to the cache: %1 (%2)</source>
      <translation>Không thể lưu một trang đã quét vào bộ nhớ đệm: %1 (%2)</translation>
    </message>
    <message>
      <source>Already exist images in image list.
Do you want to clear?</source>
      <translation>Danh sách hình ảnh đã có hình.
Bạn có muốn xóa không?</translation>
    </message>
    <message>
      <source>Are you sure to close?</source>
      <translation>Bạn có chắc muốn đóng không?</translation>
    </message>
    <message>
      <source>Clear, then start scan</source>
      <translation>Xóa, rồi bắt đầu quét</translation>
    </message>
    <message>
      <source>Detected that the cache directory disk space is less than 500MB, scanning failed to start, please clear the disk space and retry.</source>
      <translation>Dung lượng đĩa của thư mục bộ nhớ đệm còn dưới 500MB, không thể bắt đầu quét. Vui lòng giải phóng dung lượng đĩa rồi thử lại.</translation>
    </message>
    <message>
      <source>Device is Running!
Please finish scanning first.</source>
      <translation>Thiết bị đang chạy!
Vui lòng hoàn tất việc quét trước.</translation>
    </message>
    <message>
      <source>Do NOT clear, then start scan</source>
      <translation>KHÔNG xóa, rồi bắt đầu quét</translation>
    </message>
    <message>
      <source>Due to insufficient disk space in the cache directory, this scan was forced to stop. Please clean up the disk space and try again.</source>
      <translation>Do thư mục bộ nhớ đệm không đủ dung lượng đĩa, lần quét này đã bị buộc dừng. Vui lòng giải phóng dung lượng đĩa rồi thử lại.</translation>
    </message>
    <message>
      <source>Failed</source>
      <translation>Thất bại</translation>
    </message>
    <message>
      <source>Failed to load dynamic library</source>
      <translation>Không tải được thư viện động</translation>
    </message>
    <message>
      <source>File data error</source>
      <translation>Lỗi dữ liệu tệp</translation>
    </message>
    <message>
      <source>File does not exist</source>
      <translation>Tệp không tồn tại</translation>
    </message>
    <message>
      <source>Grid</source>
      <translation>Lưới</translation>
    </message>
    <message>
      <source>Image format processing error</source>
      <translation>Lỗi xử lý định dạng hình ảnh</translation>
    </message>
    <message>
      <source>Image processing failed</source>
      <translation>Xử lý hình ảnh thất bại</translation>
    </message>
    <message>
      <source>Insufficient access rights</source>
      <translation>Không đủ quyền truy cập</translation>
    </message>
    <message>
      <source>Move To...</source>
      <translation>Di chuyển đến...</translation>
    </message>
    <message>
      <source>Not supported</source>
      <translation>Không được hỗ trợ</translation>
    </message>
    <message>
      <source>Ocr failed</source>
      <translation>OCR thất bại</translation>
    </message>
    <message>
      <source>Ocr init failed</source>
      <translation>Khởi tạo OCR thất bại</translation>
    </message>
    <message>
      <source>Out of memory</source>
      <translation>Hết bộ nhớ</translation>
    </message>
    <message>
      <source>The scan could not be started (error 0x%1).</source>
      <translation>Không thể bắt đầu quét (lỗi 0x%1).</translation>
    </message>
    <message>
      <source>There are pictures that have not been saved.
Are you sure to close?</source>
      <translation>Có hình ảnh chưa được lưu.
Bạn có chắc muốn đóng không?</translation>
    </message>
    <message>
      <source>Warning</source>
      <translation>Cảnh báo</translation>
    </message>
    <message>
      <source>cache path folder limit:%1</source>
      <translation>Không thể truy cập thư mục bộ nhớ đệm: %1</translation>
    </message>
    <message>
      <source>cancel</source>
      <translation>Hủy</translation>
    </message>
    <message>
      <source>default scheme</source>
      <translation>Cấu hình mặc định</translation>
    </message>
    <message>
      <source>error</source>
      <translation>Lỗi</translation>
    </message>
    <message>
      <source>tips</source>
      <translation>Lưu ý</translation>
    </message>
    <message>
      <source>&lt;p&gt;Company GPS: &lt;a href="%1"&gt;%2&lt;/a&gt;&lt;/p&gt;</source>
      <translation>&lt;p&gt;Vị trí công ty: &lt;a href="%1"&gt;%2&lt;/a&gt;&lt;/p&gt;</translation>
    </message>
    <message>
      <source>&lt;p&gt;Company address: %1&lt;/p&gt;</source>
      <translation>&lt;p&gt;Địa chỉ công ty: %1&lt;/p&gt;</translation>
    </message>
    <message>
      <source>&lt;p&gt;Company telephone: %1&lt;/p&gt;</source>
      <translation>&lt;p&gt;Điện thoại công ty: %1&lt;/p&gt;</translation>
    </message>
    <message>
      <source>&lt;p&gt;Company website: &lt;a href="%1"&gt;%1&lt;/a&gt;&lt;/p&gt;</source>
      <translation>&lt;p&gt;Trang web công ty: &lt;a href="%1"&gt;%1&lt;/a&gt;&lt;/p&gt;</translation>
    </message>
    <message>
      <source>&lt;p&gt;Copyright: %1&lt;/p&gt;</source>
      <translation>&lt;p&gt;Bản quyền: %1&lt;/p&gt;</translation>
    </message>
    <message>
      <source>&lt;p&gt;DriverVer: %1&lt;/p&gt;</source>
      <translation>&lt;p&gt;Phiên bản trình điều khiển: %1&lt;/p&gt;</translation>
    </message>
    <message>
      <source>&lt;p&gt;Vendor: %1&lt;/p&gt;</source>
      <translation>&lt;p&gt;Nhà cung cấp: %1&lt;/p&gt;</translation>
    </message>
    <message>
      <source>Baidu map access</source>
      <translation>Xem trên bản đồ</translation>
    </message>
    <message>
      <source>Document missing! It would be deleted or renamed.</source>
      <translation>Không tìm thấy tài liệu! Có thể nó đã bị xóa hoặc đổi tên.</translation>
    </message>
    <message>
      <source>Error</source>
      <translation>Lỗi</translation>
    </message>
    <message>
      <source>The language switch is successful and takes effect the next time the software is started!</source>
      <translation>Đã chuyển ngôn ngữ, thay đổi có hiệu lực ở lần khởi động phần mềm tiếp theo!</translation>
    </message>
    <message>
      <source>about %1</source>
      <translation>Giới thiệu %1</translation>
    </message>
    <message>
      <source>Insert files</source>
      <translation>Chèn tệp</translation>
    </message>
  </context>
  <context>
    <name>Widget_StatusBar</name>
    <message>
      <source>page</source>
      <translation>Trang</translation>
    </message>
    <message>
      <source>size</source>
      <translation>Độ phân giải</translation>
    </message>
    <message>
      <source>mousePos</source>
      <translation>Tọa độ</translation>
    </message>
    <message>
      <source>zoom</source>
      <translation>Thu phóng</translation>
    </message>
    <message>
      <source>0*0*0</source>
      <translation>0*0*0</translation>
    </message>
  </context>
  <context>
    <name>DeviceUserMgr</name>
    <message>
      <source>Device source not found!</source>
      <translation>Không tìm thấy nguồn thiết bị!</translation>
    </message>
    <message>
      <source>Prompt</source>
      <translation>Thông báo</translation>
    </message>
  </context>
  <context>
    <name>Dialog_Export</name>
    <message>
      <source>All Pages</source>
      <translation>Tất cả các trang</translation>
    </message>
    <message>
      <source>Chosen Pages</source>
      <translation>Các trang đã chọn</translation>
    </message>
    <message>
      <source>Compression Option</source>
      <translation>Tùy chọn nén</translation>
    </message>
    <message>
      <source>Export</source>
      <translation>Xuất</translation>
    </message>
    <message>
      <source>Nominate Pages(example:1,3,6 or 3-6)</source>
      <translation>Chỉ định trang (ví dụ: 1,3,6 hoặc 3-6)</translation>
    </message>
    <message>
      <source>Ocr type:</source>
      <translation>Loại OCR:</translation>
    </message>
    <message>
      <source>Page Range</source>
      <translation>Phạm vi trang</translation>
    </message>
    <message>
      <source>Page:</source>
      <translation>Trang:</translation>
    </message>
    <message>
      <source>Question</source>
      <translation>Câu hỏi</translation>
    </message>
    <message>
      <source>Input is not valid.
Page range will be 'Chosen Pages'.</source>
      <translation>Dữ liệu nhập không hợp lệ.
Phạm vi trang sẽ là 'Các trang đã chọn'.</translation>
    </message>
  </context>
  <context>
    <name>Dialog_ExportImageFile</name>
    <message>
      <source>Dialog</source>
      <translation>Xuất</translation>
    </message>
    <message>
      <source>export failed: </source>
      <translation>Xuất thất bại: </translation>
    </message>
    <message>
      <source>export stopped: %1 of %2 pages written</source>
      <translation>Đã dừng xuất: đã ghi %1 trên %2 trang</translation>
    </message>
    <message>
      <source>export succeed</source>
      <translation>Xuất thành công</translation>
    </message>
    <message>
      <source>stop</source>
      <translation>Dừng</translation>
    </message>
  </context>
  <context>
    <name>Dialog_SaveAs</name>
    <message>
      <source>Compression Option</source>
      <translation>Tùy chọn nén</translation>
    </message>
    <message>
      <source>Ocr type:</source>
      <translation>Loại OCR:</translation>
    </message>
    <message>
      <source>Question</source>
      <translation>Câu hỏi</translation>
    </message>
    <message>
      <source>Save</source>
      <translation>Lưu</translation>
    </message>
    <message>
      <source>Save As</source>
      <translation>Lưu thành</translation>
    </message>
    <message>
      <source>Use subfolder based on current date</source>
      <translation>Dùng thư mục con theo ngày hiện tại</translation>
    </message>
  </context>
  <context>
    <name>Dialog_SaveMessageBox</name>
    <message>
      <source>Dialog</source>
      <translation>Thông báo</translation>
    </message>
    <message>
      <source>modified, save it?</source>
      <translation>Ảnh đã được sửa đổi, có lưu không?</translation>
    </message>
    <message>
      <source>save, do not remind again</source>
      <translation>Lưu, không nhắc lại</translation>
    </message>
  </context>
  <context>
    <name>LumoProgressDialog</name>
    <message>
      <source>tip</source>
      <translation>Thông báo</translation>
    </message>
  </context>
</TS>
