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
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Select source</source>
        <translation>選擇源</translation>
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
    <name>setPicClrTool</name>
    <message>
        <source>自定义色调曲线</source>
        <translation>自訂色調曲線</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>自訂</translation>
    </message>
    <message>
        <source>负片（RGB）</source>
        <translation>負片（RGB）</translation>
    </message>
    <message>
        <source>彩色负片（RGB）</source>
        <translation>彩色負片（RGB）</translation>
    </message>
    <message>
        <source>较暗（RGB）</source>
        <translation>較暗（RGB）</translation>
    </message>
    <message>
        <source>较亮（RGB）</source>
        <translation>較亮（RGB）</translation>
    </message>
    <message>
        <source>RGB</source>
        <translation>RGB</translation>
    </message>
    <message>
        <source>灰</source>
        <translation>灰</translation>
    </message>
    <message>
        <source>红</source>
        <translation>紅</translation>
    </message>
    <message>
        <source>蓝</source>
        <translation>藍</translation>
    </message>
    <message>
        <source>绿</source>
        <translation>綠</translation>
    </message>
    <message>
        <source>初始化</source>
        <translation>初始化</translation>
    </message>
    <message>
        <source>输入：</source>
        <translation>輸入：</translation>
    </message>
    <message>
        <source>输出：</source>
        <translation>輸出：</translation>
    </message>
</context>
<context>
    <name>Widget</name>
    <message>
        <source>zuobiaozhou</source>
        <translation>座標軸</translation>
    </message>
</context>
<context>
    <name>CutPaperTool</name>
    <message>
        <source>自定义扫描区域</source>
        <translation>自訂掃描區域</translation>
    </message>
    <message>
        <source>纸张尺寸：</source>
        <translation>紙張尺寸：</translation>
    </message>
    <message>
        <source>DPI(像素/英寸)：</source>
        <translation>DPI(像素/英吋)：</translation>
    </message>
    <message>
        <source>单位：</source>
        <translation>單位：</translation>
    </message>
    <message>
        <source>毫米（mm）</source>
        <translation>毫米（mm）</translation>
    </message>
    <message>
        <source>英寸（in)</source>
        <translation>英吋（in)</translation>
    </message>
    <message>
        <source>像素（px）</source>
        <translation>像素（px）</translation>
    </message>
    <message>
        <source>初始化选择区域</source>
        <translation>初始化選擇區域</translation>
    </message>
</context>
<context>
    <name>Dialog_fillEdge</name>
    <message>
        <source>Dialog</source>
        <translation>背景填充顏色</translation>
    </message>
    <message>
        <source>Red:</source>
        <translation>紅：</translation>
    </message>
    <message>
        <source>Green:</source>
        <translation>綠：</translation>
    </message>
    <message>
        <source>Blue:</source>
        <translation>藍：</translation>
    </message>
    <message>
        <source>PushButton</source>
        <translation>編輯顏色...</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>恢復預設</translation>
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
<context>
    <name>Dialog_Input</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>輸入</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>The content can not be empty</source>
        <translation>內容不能為空</translation>
    </message>
    <message>
        <source>tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>输入：</source>
        <translation>輸入：</translation>
    </message>
</context>
<context>
    <name>Dialog_Source_Select</name>
    <message>
        <source>tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Select source</source>
        <translation>選擇裝置來源</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Load library failed</source>
        <translation>載入程式庫失敗</translation>
    </message>
    <message>
        <source>Find function failed</source>
        <translation>尋找函式失敗</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>default_setting</source>
        <translation>預設設定</translation>
    </message>
</context>
<context>
    <name>lumo_settingdialog</name>
    <message>
        <source> ?</source>
        <translation> ？</translation>
    </message>
    <message>
        <source>&lt;p&gt;Device model: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;裝置型號：%1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Driver version: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;驅動版本：%1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Firmware number: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;韌體版本：%1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;History count: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;歷史掃描張數：%1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Roller count: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;滾軸張數：%1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Serial number: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;序列號：%1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Add new</source>
        <translation>新增</translation>
    </message>
    <message>
        <source>Add new scheme</source>
        <translation>新增方案</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the configuration </source>
        <translation>確定要刪除配置方案</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the configuration?</source>
        <translation>確定要刪除所有配置方案嗎？</translation>
    </message>
    <message>
        <source>Config Files(*.cfg)</source>
        <translation>配置檔案(*.cfg)</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>Delete all</source>
        <translation>刪除全部</translation>
    </message>
    <message>
        <source>Edit color...</source>
        <translation>編輯顏色...</translation>
    </message>
    <message>
        <source>Export template</source>
        <translation>匯出模板</translation>
    </message>
    <message>
        <source>Export template failed.</source>
        <translation>匯出模板失敗。</translation>
    </message>
    <message>
        <source>Fill background fill with custom color</source>
        <translation>使用自定義顏色填充背景</translation>
    </message>
    <message>
        <source>Import template</source>
        <translation>匯入模板</translation>
    </message>
    <message>
        <source>Import template failed.</source>
        <translation>匯入模板失敗。</translation>
    </message>
    <message>
        <source>Not supported</source>
        <translation>不支援</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>開啟檔案</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>恢復預設</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>Select save  path</source>
        <translation>選擇儲存路徑</translation>
    </message>
    <message>
        <source>The configuration scheme already exists</source>
        <translation>配置方案已存在</translation>
    </message>
    <message>
        <source>The current parameter settings are inconsistent with the configuration scheme '%1'. To use the configuration scheme '%1' parameters, please click the restore button</source>
        <translation>當前引數設定與配置方案“%1”不一致。如需使用配置方案“%1”的引數，請點選恢復預設按鈕</translation>
    </message>
    <message>
        <source>The funtion is unsupported</source>
        <translation>不支援該功能</translation>
    </message>
    <message>
        <source>about </source>
        <translation>關於 </translation>
    </message>
    <message>
        <source>about...</source>
        <translation>關於...</translation>
    </message>
    <message>
        <source>be sure to delete the configuration</source>
        <translation>確認刪除配置方案</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>configuration scheme management</source>
        <translation>配置方案管理</translation>
    </message>
    <message>
        <source>custom tone curve</source>
        <translation>自定義色調曲線</translation>
    </message>
    <message>
        <source>existing configuration scheme</source>
        <translation>現有配置方案</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>regional crop</source>
        <translation>區域裁剪</translation>
    </message>
    <message>
        <source>scan</source>
        <translation>掃描</translation>
    </message>
    <message>
        <source>tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>This function may cause a decrease in the speed of drawing.</source>
        <translation>該功能可能會降低出圖速度。</translation>
    </message>
</context>
<context>
    <name>Dialog_Twain_Source_Select</name>
    <message>
        <source>Select source</source>
        <translation>選擇裝置來源</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
</TS>
