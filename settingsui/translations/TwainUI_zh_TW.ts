<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>Dialog_progress_ui</name>
    <message>
        <source>Dialog</source>
        <translation>掃描狀態</translation>
    </message>
    <message>
        <source>Cancel Scan</source>
        <translation>取消掃描</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>完成掃描</translation>
    </message>
    <message>
        <source>start scanning</source>
        <translation>開始掃描...</translation>
    </message>
    <message>
        <source>Start scan...</source>
        <translation>開始掃描...</translation>
    </message>
    <message>
        <source>stop scanning</source>
        <translation>正在停止掃描...</translation>
    </message>
    <message>
        <source>Scan completed</source>
        <translation>掃描完成</translation>
    </message>
    <message>
        <source>image recived:</source>
        <translation>已接收圖像：</translation>
    </message>
    <message>
        <source>Total scanned images: %1</source>
        <translation>共掃描圖像：%1</translation>
    </message>
</context>
<context>
    <name>Manager</name>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
</context>
<context>
    <name>Dialog_abnormal_img_select</name>
    <message>
        <source>Dialog</source>
        <translation>異常圖像</translation>
    </message>
    <message>
        <source>Reserve</source>
        <translation>保留圖像</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>丟棄圖像</translation>
    </message>
</context>
<context>
    <name>Dialog_device_select</name>
    <message>
        <source>Dialog</source>
        <translation>選擇設備</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
</TS>
