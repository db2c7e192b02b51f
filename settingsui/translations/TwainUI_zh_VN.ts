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
