<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Dialog_progress_ui</name>
    <message>
        <source>Dialog</source>
        <translation>Scan status</translation>
    </message>
    <message>
        <source>Cancel Scan</source>
        <translation>Cancel Scan</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Finish Scan</translation>
    </message>
    <message>
        <source>start scanning</source>
        <translation>Start scanning...</translation>
    </message>
    <message>
        <source>Start scan...</source>
        <translation>Start scan...</translation>
    </message>
    <message>
        <source>stop scanning</source>
        <translation>Stop scanning...</translation>
    </message>
    <message>
        <source>Scan completed</source>
        <translation>Scan completed</translation>
    </message>
    <message>
        <source>image recived:</source>
        <translation>Image recived:</translation>
    </message>
    <message>
        <source>Total scanned images: %1</source>
        <translation>Total scanned images: %1</translation>
    </message>
</context>
<context>
    <name>Manager</name>
    <message>
        <source>Prompt</source>
        <translation>Prompt</translation>
    </message>
</context>
<context>
    <name>Dialog_abnormal_img_select</name>
    <message>
        <source>Dialog</source>
        <translation>Abnormal image</translation>
    </message>
    <message>
        <source>Reserve</source>
        <translation>Reserve image</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Discard image</translation>
    </message>
</context>
<context>
    <name>Dialog_device_select</name>
    <message>
        <source>Dialog</source>
        <translation>Select device</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
</TS>
