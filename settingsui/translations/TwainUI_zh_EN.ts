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
    <name>setPicClrTool</name>
    <message>
        <source>自定义色调曲线</source>
        <translation>Custom tone curve</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>Customize</translation>
    </message>
    <message>
        <source>负片（RGB）</source>
        <translation>Negative(RGB)</translation>
    </message>
    <message>
        <source>彩色负片（RGB）</source>
        <translation>Color negative(RGB)</translation>
    </message>
    <message>
        <source>较暗（RGB）</source>
        <translation>Darker(RGB)</translation>
    </message>
    <message>
        <source>较亮（RGB）</source>
        <translation>Brighter(RGB)</translation>
    </message>
    <message>
        <source>RGB</source>
        <translation>RGB</translation>
    </message>
    <message>
        <source>灰</source>
        <translation>Gray</translation>
    </message>
    <message>
        <source>红</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>蓝</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>绿</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>初始化</source>
        <translation>Initialize</translation>
    </message>
    <message>
        <source>输入：</source>
        <translation>Input:</translation>
    </message>
    <message>
        <source>输出：</source>
        <translation>OutPut:</translation>
    </message>
</context>
<context>
    <name>Widget</name>
    <message>
        <source>zuobiaozhou</source>
        <translation>Coordinate axis</translation>
    </message>
</context>
<context>
    <name>CutPaperTool</name>
    <message>
        <source>自定义扫描区域</source>
        <translation>Custom scan area</translation>
    </message>
    <message>
        <source>纸张尺寸：</source>
        <translation>Paper size:</translation>
    </message>
    <message>
        <source>DPI(像素/英寸)：</source>
        <translation>DPI(Primitive / inches):</translation>
    </message>
    <message>
        <source>单位：</source>
        <translation>Unit:</translation>
    </message>
    <message>
        <source>毫米（mm）</source>
        <translation>Millimeter(mm)</translation>
    </message>
    <message>
        <source>英寸（in)</source>
        <translation>Inch(in)</translation>
    </message>
    <message>
        <source>像素（px）</source>
        <translation>Primitive(px)</translation>
    </message>
    <message>
        <source>初始化选择区域</source>
        <translation>Initialize selected area</translation>
    </message>
</context>
<context>
    <name>Dialog_fillEdge</name>
    <message>
        <source>Dialog</source>
        <translation>Background fill color</translation>
    </message>
    <message>
        <source>Red:</source>
        <translation>Red:</translation>
    </message>
    <message>
        <source>Green:</source>
        <translation>Green:</translation>
    </message>
    <message>
        <source>Blue:</source>
        <translation>Blue:</translation>
    </message>
    <message>
        <source>PushButton</source>
        <translation>Edit color...</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restore</translation>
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
