<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>qarn::fwtool::MainWindow</name>
    <message>
        <source>MainWindow</source>
        <translation>扫描仪维护工具</translation>
    </message>
    <message>
        <source>no device opened</source>
        <translation>未打开设备</translation>
    </message>
    <message>
        <source>Device is opened by other process</source>
        <translation>设备已被其他程序占用</translation>
    </message>
    <message>
        <source>open device error</source>
        <translation>打开设备失败</translation>
    </message>
    <message>
        <source>CPU model: %1</source>
        <translation>CPU型号：%1</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>彩色</translation>
    </message>
    <message>
        <source>Color correct(Zorvale)</source>
        <translation>颜色校正（Zorvale）</translation>
    </message>
    <message>
        <source>Color mode:</source>
        <translation>颜色模式：</translation>
    </message>
    <message>
        <source>Color mode: %1, Dpi: %2</source>
        <translation>颜色模式：%1，分辨率：%2</translation>
    </message>
    <message>
        <source>Correct</source>
        <translation>开始自动校正</translation>
    </message>
    <message>
        <source>Count distortion failed</source>
        <translation>计算畸变值失败</translation>
    </message>
    <message>
        <source>Count distortion succeed: %1</source>
        <translation>计算畸变值成功：%1</translation>
    </message>
    <message>
        <source>Count distortion:</source>
        <translation>计算畸变值：</translation>
    </message>
    <message>
        <source>Device is Running! please wait for the process to end.</source>
        <translation>设备正在运行！请等待当前操作结束。</translation>
    </message>
    <message>
        <source>Do not supported</source>
        <translation>不支持</translation>
    </message>
    <message>
        <source>Dpi:</source>
        <translation>分辨率：</translation>
    </message>
    <message>
        <source>Export special test paper</source>
        <translation>导出专用测试纸</translation>
    </message>
    <message>
        <source>Export test paper</source>
        <translation>导出测试纸到本地</translation>
    </message>
    <message>
        <source>Export test paper failed: %1</source>
        <translation>导出测试纸失败：%1</translation>
    </message>
    <message>
        <source>FirmWare number: %1</source>
        <translation>固件版本：%1</translation>
    </message>
    <message>
        <source>Firmware number:</source>
        <translation>固件版本：</translation>
    </message>
    <message>
        <source>Get distortion</source>
        <translation>获取畸变值</translation>
    </message>
    <message>
        <source>Get distortion failed</source>
        <translation>获取畸变值失败</translation>
    </message>
    <message>
        <source>Get distortion succeed: %1</source>
        <translation>获取畸变值成功：%1</translation>
    </message>
    <message>
        <source>Get failed</source>
        <translation>获取失败</translation>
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
        <source>Motor Version: %1</source>
        <translation>电机固件版本：%1</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <source>Other error:%1</source>
        <translation>未知错误：%1</translation>
    </message>
    <message>
        <source>Password only allowed to use numbers, English and special characters.
Password length should between 8-20 charactors.</source>
        <translation>密码只能使用数字、英文字母和特殊字符。
密码长度应为8-20个字符。</translation>
    </message>
    <message>
        <source>Please confirm that the device has correctly placed the calibration paper!</source>
        <translation>请确认设备中已正确放置校正纸！</translation>
    </message>
    <message>
        <source>Please confirm that the device has placed a special scanning test paper for distortion correction!</source>
        <translation>开始计算畸变值前，请确认设备中已正确放置畸变校正专用扫描测试纸！</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Prompt of Zorvale device</source>
        <translation>Zorvale设备：自动校正完成后，请勾选颜色校正并再次校正。其他设备无需此操作。</translation>
    </message>
    <message>
        <source>Restore failed</source>
        <translation>恢复失败</translation>
    </message>
    <message>
        <source>Restore settings</source>
        <translation>恢复出厂设置</translation>
    </message>
    <message>
        <source>Restore succeed</source>
        <translation>恢复成功</translation>
    </message>
    <message>
        <source>Restore the factory settings of the device?</source>
        <translation>是否恢复设备的出厂设置？</translation>
    </message>
    <message>
        <source>Roller scanned count has been set to 0.</source>
        <translation>滚轴扫描计数已清零。</translation>
    </message>
    <message>
        <source>Roller scanned count reset failed.</source>
        <translation>滚轴扫描计数清零失败。</translation>
    </message>
    <message>
        <source>Serial number:</source>
        <translation>序列号：</translation>
    </message>
    <message>
        <source>Serial number: %1</source>
        <translation>序列号：%1</translation>
    </message>
    <message>
        <source>Set distortion</source>
        <translation>设置畸变值</translation>
    </message>
    <message>
        <source>Set failed</source>
        <translation>设置失败</translation>
    </message>
    <message>
        <source>Set succeed</source>
        <translation>设置成功</translation>
    </message>
    <message>
        <source>Start scan</source>
        <translation>开始扫描</translation>
    </message>
    <message>
        <source>The calibration did not end in time.</source>
        <translation>校正未能按时结束。</translation>
    </message>
    <message>
        <source>The device was closed before the calibration ended.</source>
        <translation>校正结束前设备已关闭。</translation>
    </message>
    <message>
        <source>The distortion value %1 could not be put back: %2</source>
        <translation>畸变值 %1 无法恢复：%2</translation>
    </message>
    <message>
        <source>The distortion value %1 is back in place.</source>
        <translation>畸变值 %1 已恢复。</translation>
    </message>
    <message>
        <source>The distortion value must be a number above 0.</source>
        <translation>畸变值必须是大于0的数字。</translation>
    </message>
    <message>
        <source>Upgrade the firmware of this device?
Device: %1
Firmware: %2
File: %3</source>
        <translation>是否升级此设备的固件？
设备：%1
固件：%2
文件：%3</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>ZIP Files(*.zip *.zip)</source>
        <translation>压缩文件(*.zip)</translation>
    </message>
    <message>
        <source>clear roll count</source>
        <translation>清除滚轴计数</translation>
    </message>
    <message>
        <source>confirm new password</source>
        <translation>确认新密码：</translation>
    </message>
    <message>
        <source>correcting...</source>
        <translation>正在校正…</translation>
    </message>
    <message>
        <source>cpu model:</source>
        <translation>CPU型号：</translation>
    </message>
    <message>
        <source>device information</source>
        <translation>设备信息</translation>
    </message>
    <message>
        <source>device list</source>
        <translation>设备列表：</translation>
    </message>
    <message>
        <source>device: %1 upgrade firmware failed, io error</source>
        <translation>设备：%1 固件升级失败：IO 错误</translation>
    </message>
    <message>
        <source>device: %1 upgrade firmware failed: %2</source>
        <translation>设备：%1 固件升级失败：%2</translation>
    </message>
    <message>
        <source>device: %1 upgrade firmware success</source>
        <translation>设备：%1 固件升级成功</translation>
    </message>
    <message>
        <source>distortion correct</source>
        <translation>畸变校正</translation>
    </message>
    <message>
        <source>do not support</source>
        <translation>不支持</translation>
    </message>
    <message>
        <source>download and upgrade</source>
        <translation>下载并升级</translation>
    </message>
    <message>
        <source>download firmware fail</source>
        <translation>固件下载失败</translation>
    </message>
    <message>
        <source>exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>file path</source>
        <translation>升级文件：</translation>
    </message>
    <message>
        <source>flat correct</source>
        <translation>平场校正</translation>
    </message>
    <message>
        <source>get version list</source>
        <translation>获取版本列表</translation>
    </message>
    <message>
        <source>jpg(*.jpg)</source>
        <translation>jpg(*.jpg)</translation>
    </message>
    <message>
        <source>local upgrade</source>
        <translation>本地升级</translation>
    </message>
    <message>
        <source>modify password</source>
        <translation>确认修改</translation>
    </message>
    <message>
        <source>modify password fail</source>
        <translation>密码修改失败</translation>
    </message>
    <message>
        <source>modify password success</source>
        <translation>密码修改成功</translation>
    </message>
    <message>
        <source>motor version:</source>
        <translation>电机固件版本：</translation>
    </message>
    <message>
        <source>new password</source>
        <translation>新密码：</translation>
    </message>
    <message>
        <source>new password can not be empty</source>
        <translation>新密码不能为空</translation>
    </message>
    <message>
        <source>new password is inconsistent</source>
        <translation>两次输入的新密码不一致</translation>
    </message>
    <message>
        <source>no version available</source>
        <translation>没有可用的更新</translation>
    </message>
    <message>
        <source>old password</source>
        <translation>旧密码：</translation>
    </message>
    <message>
        <source>old password is wrong</source>
        <translation>旧密码错误</translation>
    </message>
    <message>
        <source>online upgrade</source>
        <translation>在线升级</translation>
    </message>
    <message>
        <source>open file path</source>
        <translation>打开本地文件</translation>
    </message>
    <message>
        <source>password change</source>
        <translation>修改账户密码</translation>
    </message>
    <message>
        <source>roll count:</source>
        <translation>滚轴计数：</translation>
    </message>
    <message>
        <source>roll count: %1</source>
        <translation>滚轴计数：%1</translation>
    </message>
    <message>
        <source>scan count:</source>
        <translation>扫描计数：</translation>
    </message>
    <message>
        <source>scan count: %1</source>
        <translation>扫描计数：%1</translation>
    </message>
    <message>
        <source>support</source>
        <translation>支持</translation>
    </message>
    <message>
        <source>the archive could not be copied</source>
        <translation>无法复制压缩包</translation>
    </message>
    <message>
        <source>the archive is incomplete: its end is missing</source>
        <translation>压缩包不完整：缺少结尾</translation>
    </message>
    <message>
        <source>the archive holds no files</source>
        <translation>压缩包中没有文件</translation>
    </message>
    <message>
        <source>the archive is not for this device</source>
        <translation>压缩包不适用于此设备</translation>
    </message>
    <message>
        <source>the archive is damaged</source>
        <translation>压缩包已损坏</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>无法读取文件</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>文件为空</translation>
    </message>
    <message>
        <source>the file is not a ZIP archive</source>
        <translation>文件不是ZIP压缩包</translation>
    </message>
    <message>
        <source>the file is too large for a firmware archive</source>
        <translation>文件过大，不是固件压缩包</translation>
    </message>
    <message>
        <source>the selected firmware is not newer than the current version</source>
        <translation>所选固件不比当前版本新</translation>
    </message>
    <message>
        <source>tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>update firmware</source>
        <translation>固件升级</translation>
    </message>
    <message>
        <source>upgrade</source>
        <translation>更新升级</translation>
    </message>
    <message>
        <source>This scanner family does not support firmware upgrades</source>
        <translation>该系列扫描仪不支持固件升级</translation>
    </message>
    <message>
        <source>This scanner family does not support restoring the factory settings</source>
        <translation>该系列扫描仪不支持恢复出厂设置</translation>
    </message>
    <message>
        <source>online upgrade: %1</source>
        <translation>在线升级：%1</translation>
    </message>
    <message>
        <source>version list</source>
        <translation>版本列表：</translation>
    </message>
</context>
<context>
    <name>qarn::fwtool::LoginDialog</name>
    <message>
        <source>Login</source>
        <translation>用户登录</translation>
    </message>
    <message>
        <source>login</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>wrong account or password</source>
        <translation>账号或密码错误</translation>
    </message>
    <message>
        <source>account</source>
        <translation>账户：</translation>
    </message>
    <message>
        <source>help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>password</source>
        <translation>密码：</translation>
    </message>
    <message>
        <source>tips</source>
        <translation>提示</translation>
    </message>
</context>
<context>
    <name>qarn::fwtool::Dialog_updateProgress</name>
    <message>
        <source>Dialog</source>
        <translation>下载</translation>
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
        <translation>固件升级中，请勿断开USB设备！</translation>
    </message>
    <message>
        <source>upgrade</source>
        <translation>更新升级</translation>
    </message>
</context>
</TS>
