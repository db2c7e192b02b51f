<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>qarn::fwtool::Dialog_updateProgress</name>
    <message>
        <source>Dialog</source>
        <translation>下載</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>停止</translation>
    </message>
</context>
<context>
    <name>qarn::fwtool::Dialog_upgradeFirmware</name>
    <message>
        <source>firmware upgrade in progress, please wait...</source>
        <translation>韌體升級中，請勿斷開USB裝置！</translation>
    </message>
    <message>
        <source>upgrade</source>
        <translation>更新升級</translation>
    </message>
</context>
<context>
    <name>qarn::fwtool::LoginDialog</name>
    <message>
        <source>Login</source>
        <translation>使用者登入</translation>
    </message>
    <message>
        <source>account</source>
        <translation>帳戶：</translation>
    </message>
    <message>
        <source>exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>help</source>
        <translation>幫助</translation>
    </message>
    <message>
        <source>login</source>
        <translation>登入</translation>
    </message>
    <message>
        <source>password</source>
        <translation>密碼：</translation>
    </message>
    <message>
        <source>tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>wrong account or password</source>
        <translation>帳號或密碼錯誤</translation>
    </message>
</context>
<context>
    <name>qarn::fwtool::MainWindow</name>
    <message>
        <source>CPU model: %1</source>
        <translation>CPU型號：%1</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>彩色</translation>
    </message>
    <message>
        <source>Color correct(Zorvale)</source>
        <translation>顏色校正（Zorvale）</translation>
    </message>
    <message>
        <source>Color mode:</source>
        <translation>顏色模式：</translation>
    </message>
    <message>
        <source>Color mode: %1, Dpi: %2</source>
        <translation>顏色模式：%1，解析度：%2</translation>
    </message>
    <message>
        <source>Correct</source>
        <translation>開始自動校正</translation>
    </message>
    <message>
        <source>Count distortion failed</source>
        <translation>計算畸變值失敗</translation>
    </message>
    <message>
        <source>Count distortion succeed: %1</source>
        <translation>計算畸變值成功：%1</translation>
    </message>
    <message>
        <source>Count distortion:</source>
        <translation>計算畸變值：</translation>
    </message>
    <message>
        <source>Device is Running! please wait for the process to end.</source>
        <translation>裝置正在執行！請等待當前操作結束。</translation>
    </message>
    <message>
        <source>Device is opened by other process</source>
        <translation>裝置已被其他程式佔用</translation>
    </message>
    <message>
        <source>Do not supported</source>
        <translation>不支援</translation>
    </message>
    <message>
        <source>Dpi:</source>
        <translation>解析度：</translation>
    </message>
    <message>
        <source>Export special test paper</source>
        <translation>匯出專用測試紙</translation>
    </message>
    <message>
        <source>Export test paper</source>
        <translation>匯出測試紙到本地</translation>
    </message>
    <message>
        <source>Export test paper failed: %1</source>
        <translation>匯出測試紙失敗：%1</translation>
    </message>
    <message>
        <source>FirmWare number: %1</source>
        <translation>韌體版本：%1</translation>
    </message>
    <message>
        <source>Firmware number:</source>
        <translation>韌體版本：</translation>
    </message>
    <message>
        <source>Get distortion</source>
        <translation>獲取畸變值</translation>
    </message>
    <message>
        <source>Get distortion failed</source>
        <translation>獲取畸變值失敗</translation>
    </message>
    <message>
        <source>Get distortion succeed: %1</source>
        <translation>獲取畸變值成功：%1</translation>
    </message>
    <message>
        <source>Get failed</source>
        <translation>獲取失敗</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>灰度</translation>
    </message>
    <message>
        <source>Have already corrected</source>
        <translation>已校正</translation>
    </message>
    <message>
        <source>Have not corrected</source>
        <translation>未校正</translation>
    </message>
    <message>
        <source>MainWindow</source>
        <translation>掃描器維護工具</translation>
    </message>
    <message>
        <source>Motor Version: %1</source>
        <translation>電機韌體版本：%1</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>開啟檔案</translation>
    </message>
    <message>
        <source>Other error:%1</source>
        <translation>未知錯誤：%1</translation>
    </message>
    <message>
        <source>Password only allowed to use numbers, English and special characters.
Password length should between 8-20 charactors.</source>
        <translation>密碼只能使用數字、英文字母和特殊字元。
密碼長度應為8-20個字元。</translation>
    </message>
    <message>
        <source>Please confirm that the device has correctly placed the calibration paper!</source>
        <translation>請確認裝置中已正確放置校正紙！</translation>
    </message>
    <message>
        <source>Please confirm that the device has placed a special scanning test paper for distortion correction!</source>
        <translation>開始計算畸變值前，請確認裝置中已正確放置畸變校正專用掃描測試紙！</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Prompt of Zorvale device</source>
        <translation>Zorvale裝置：自動校正完成後，請勾選顏色校正並再次校正。其他裝置無需此操作。</translation>
    </message>
    <message>
        <source>Restore failed</source>
        <translation>恢復失敗</translation>
    </message>
    <message>
        <source>Restore settings</source>
        <translation>恢復出廠設定</translation>
    </message>
    <message>
        <source>Restore succeed</source>
        <translation>恢復成功</translation>
    </message>
    <message>
        <source>Restore the factory settings of the device?</source>
        <translation>是否恢復裝置的出廠設定？</translation>
    </message>
    <message>
        <source>Roller scanned count has been set to 0.</source>
        <translation>滾軸掃描計數已清零。</translation>
    </message>
    <message>
        <source>Roller scanned count reset failed.</source>
        <translation>滾軸掃描計數清零失敗。</translation>
    </message>
    <message>
        <source>Serial number:</source>
        <translation>序列號：</translation>
    </message>
    <message>
        <source>Serial number: %1</source>
        <translation>序列號：%1</translation>
    </message>
    <message>
        <source>Set distortion</source>
        <translation>設定畸變值</translation>
    </message>
    <message>
        <source>Set failed</source>
        <translation>設定失敗</translation>
    </message>
    <message>
        <source>Set succeed</source>
        <translation>設定成功</translation>
    </message>
    <message>
        <source>Start scan</source>
        <translation>開始掃描</translation>
    </message>
    <message>
        <source>The calibration did not end in time.</source>
        <translation>校正未能按時結束。</translation>
    </message>
    <message>
        <source>The device was closed before the calibration ended.</source>
        <translation>校正結束前裝置已關閉。</translation>
    </message>
    <message>
        <source>The distortion value %1 could not be put back: %2</source>
        <translation>畸變值 %1 無法恢復：%2</translation>
    </message>
    <message>
        <source>The distortion value %1 is back in place.</source>
        <translation>畸變值 %1 已恢復。</translation>
    </message>
    <message>
        <source>The distortion value must be a number above 0.</source>
        <translation>畸變值必須是大於0的數字。</translation>
    </message>
    <message>
        <source>Upgrade the firmware of this device?
Device: %1
Firmware: %2
File: %3</source>
        <translation>是否升級此裝置的韌體？
裝置：%1
韌體：%2
檔案：%3</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>ZIP Files(*.zip *.zip)</source>
        <translation>壓縮檔案(*.zip)</translation>
    </message>
    <message>
        <source>clear roll count</source>
        <translation>清除滾軸計數</translation>
    </message>
    <message>
        <source>confirm new password</source>
        <translation>確認新密碼：</translation>
    </message>
    <message>
        <source>correcting...</source>
        <translation>正在校正…</translation>
    </message>
    <message>
        <source>cpu model:</source>
        <translation>CPU型號：</translation>
    </message>
    <message>
        <source>device information</source>
        <translation>裝置資訊</translation>
    </message>
    <message>
        <source>device list</source>
        <translation>裝置列表：</translation>
    </message>
    <message>
        <source>device: %1 upgrade firmware failed, io error</source>
        <translation>裝置：%1 韌體升級失敗：IO 錯誤</translation>
    </message>
    <message>
        <source>device: %1 upgrade firmware failed: %2</source>
        <translation>裝置：%1 韌體升級失敗：%2</translation>
    </message>
    <message>
        <source>device: %1 upgrade firmware success</source>
        <translation>裝置：%1 韌體升級成功</translation>
    </message>
    <message>
        <source>distortion correct</source>
        <translation>畸變校正</translation>
    </message>
    <message>
        <source>do not support</source>
        <translation>不支援</translation>
    </message>
    <message>
        <source>download and upgrade</source>
        <translation>下載並升級</translation>
    </message>
    <message>
        <source>download firmware fail</source>
        <translation>韌體下載失敗</translation>
    </message>
    <message>
        <source>exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>file path</source>
        <translation>升級檔案：</translation>
    </message>
    <message>
        <source>flat correct</source>
        <translation>平場校正</translation>
    </message>
    <message>
        <source>get version list</source>
        <translation>獲取版本列表</translation>
    </message>
    <message>
        <source>jpg(*.jpg)</source>
        <translation>jpg(*.jpg)</translation>
    </message>
    <message>
        <source>local upgrade</source>
        <translation>本地升級</translation>
    </message>
    <message>
        <source>modify password</source>
        <translation>確認修改</translation>
    </message>
    <message>
        <source>modify password fail</source>
        <translation>密碼修改失敗</translation>
    </message>
    <message>
        <source>modify password success</source>
        <translation>密碼修改成功</translation>
    </message>
    <message>
        <source>motor version:</source>
        <translation>電機韌體版本：</translation>
    </message>
    <message>
        <source>new password</source>
        <translation>新密碼：</translation>
    </message>
    <message>
        <source>new password can not be empty</source>
        <translation>新密碼不能為空</translation>
    </message>
    <message>
        <source>new password is inconsistent</source>
        <translation>兩次輸入的新密碼不一致</translation>
    </message>
    <message>
        <source>no device opened</source>
        <translation>未開啟裝置</translation>
    </message>
    <message>
        <source>no version available</source>
        <translation>沒有可用的更新</translation>
    </message>
    <message>
        <source>old password</source>
        <translation>舊密碼：</translation>
    </message>
    <message>
        <source>old password is wrong</source>
        <translation>舊密碼錯誤</translation>
    </message>
    <message>
        <source>online upgrade</source>
        <translation>線上升級</translation>
    </message>
    <message>
        <source>open device error</source>
        <translation>開啟裝置失敗</translation>
    </message>
    <message>
        <source>open file path</source>
        <translation>開啟本地檔案</translation>
    </message>
    <message>
        <source>password change</source>
        <translation>修改帳戶密碼</translation>
    </message>
    <message>
        <source>roll count:</source>
        <translation>滾軸計數：</translation>
    </message>
    <message>
        <source>roll count: %1</source>
        <translation>滾軸計數：%1</translation>
    </message>
    <message>
        <source>scan count:</source>
        <translation>掃描計數：</translation>
    </message>
    <message>
        <source>scan count: %1</source>
        <translation>掃描計數：%1</translation>
    </message>
    <message>
        <source>support</source>
        <translation>支援</translation>
    </message>
    <message>
        <source>the archive could not be copied</source>
        <translation>無法複製壓縮包</translation>
    </message>
    <message>
        <source>the archive is incomplete: its end is missing</source>
        <translation>壓縮包不完整：缺少結尾</translation>
    </message>
    <message>
        <source>the archive holds no files</source>
        <translation>壓縮包中沒有檔案</translation>
    </message>
    <message>
        <source>the archive is not for this device</source>
        <translation>壓縮包不適用於此裝置</translation>
    </message>
    <message>
        <source>the archive is damaged</source>
        <translation>壓縮包已損壞</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>無法讀取檔案</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>檔案為空</translation>
    </message>
    <message>
        <source>the file is not a ZIP archive</source>
        <translation>檔案不是ZIP壓縮包</translation>
    </message>
    <message>
        <source>the file is too large for a firmware archive</source>
        <translation>檔案過大，不是韌體壓縮包</translation>
    </message>
    <message>
        <source>the selected firmware is not newer than the current version</source>
        <translation>所選韌體不比當前版本新</translation>
    </message>
    <message>
        <source>tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>update firmware</source>
        <translation>韌體升級</translation>
    </message>
    <message>
        <source>upgrade</source>
        <translation>更新升級</translation>
    </message>
    <message>
        <source>This scanner family does not support firmware upgrades</source>
        <translation>該系列掃描器不支援韌體升級</translation>
    </message>
    <message>
        <source>This scanner family does not support restoring the factory settings</source>
        <translation>該系列掃描器不支援恢復出廠設定</translation>
    </message>
    <message>
        <source>online upgrade: %1</source>
        <translation>線上升級：%1</translation>
    </message>
    <message>
        <source>version list</source>
        <translation>版本列表：</translation>
    </message>
</context>
</TS>
