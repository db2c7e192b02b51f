<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="vi">
<context>
    <name>qarn::fwtool::Dialog_updateProgress</name>
    <message>
        <source>Dialog</source>
        <translation>DownLoad</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>Stop</translation>
    </message>
</context>
<context>
    <name>qarn::fwtool::Dialog_upgradeFirmware</name>
    <message>
        <source>firmware upgrade in progress, please wait...</source>
        <translation>Firmware upgrade in progress... Do not disconnect the USB device!</translation>
    </message>
    <message>
        <source>upgrade</source>
        <translation>Update and Upgrade</translation>
    </message>
</context>
<context>
    <name>qarn::fwtool::LoginDialog</name>
    <message>
        <source>Login</source>
        <translation>User login</translation>
    </message>
    <message>
        <source>account</source>
        <translation>Account:</translation>
    </message>
    <message>
        <source>exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>login</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>password</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>tips</source>
        <translation>Prompt</translation>
    </message>
    <message>
        <source>wrong account or password</source>
        <translation>Incorrect account or password</translation>
    </message>
</context>
<context>
    <name>qarn::fwtool::MainWindow</name>
    <message>
        <source>CPU model: %1</source>
        <translation>CPU model: %1</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>24-bit Color</translation>
    </message>
    <message>
        <source>Color correct(Zorvale)</source>
        <translation>Color correction (Zorvale)</translation>
    </message>
    <message>
        <source>Color mode:</source>
        <translation>Color mode:</translation>
    </message>
    <message>
        <source>Color mode: %1, Dpi: %2</source>
        <translation>Color mode: %1, Resolution: %2</translation>
    </message>
    <message>
        <source>Correct</source>
        <translation>Start auto correction</translation>
    </message>
    <message>
        <source>Count distortion failed</source>
        <translation>Failed to calculate distortion value</translation>
    </message>
    <message>
        <source>Count distortion succeed: %1</source>
        <translation>Distortion value calculated successfully: %1</translation>
    </message>
    <message>
        <source>Count distortion:</source>
        <translation>Calculate distortion value:</translation>
    </message>
    <message>
        <source>Device is Running! please wait for the process to end.</source>
        <translation>Device is running! Please wait for the process to end.</translation>
    </message>
    <message>
        <source>Device is opened by other process</source>
        <translation>Device is occupied by another application</translation>
    </message>
    <message>
        <source>Do not supported</source>
        <translation>Not supported</translation>
    </message>
    <message>
        <source>Dpi:</source>
        <translation>Resolution:</translation>
    </message>
    <message>
        <source>Export special test paper</source>
        <translation>Export special test sheet</translation>
    </message>
    <message>
        <source>Export test paper</source>
        <translation>Export test sheet to local</translation>
    </message>
    <message>
        <source>Export test paper failed: %1</source>
        <translation>Exporting the test sheet failed: %1</translation>
    </message>
    <message>
        <source>FirmWare number: %1</source>
        <translation>FirmWare number: %1</translation>
    </message>
    <message>
        <source>Firmware number:</source>
        <translation>Firmware number:</translation>
    </message>
    <message>
        <source>Get distortion</source>
        <translation>Get distortion value</translation>
    </message>
    <message>
        <source>Get distortion failed</source>
        <translation>Failed to get distortion value</translation>
    </message>
    <message>
        <source>Get distortion succeed: %1</source>
        <translation>Distortion value retrieved successfully: %1</translation>
    </message>
    <message>
        <source>Get failed</source>
        <translation>Failed to retrieve</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>256 Grayscale</translation>
    </message>
    <message>
        <source>Have already corrected</source>
        <translation>Corrected</translation>
    </message>
    <message>
        <source>Have not corrected</source>
        <translation>Not corrected</translation>
    </message>
    <message>
        <source>MainWindow</source>
        <translation>Scanner Maintenance Tool</translation>
    </message>
    <message>
        <source>Motor Version: %1</source>
        <translation>Motor firmware version: %1</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>Open File</translation>
    </message>
    <message>
        <source>Other error:%1</source>
        <translation>Unknown error:%1</translation>
    </message>
    <message>
        <source>Password only allowed to use numbers, English and special characters.
Password length should between 8-20 charactors.</source>
        <translation>Passwords may only use digits, English letters and special characters.
A password has 8 to 20 characters.</translation>
    </message>
    <message>
        <source>Please confirm that the device has correctly placed the calibration paper!</source>
        <translation>Please make sure the calibration sheet is properly placed in the device !</translation>
    </message>
    <message>
        <source>Please confirm that the device has placed a special scanning test paper for distortion correction!</source>
        <translation>Before starting distortion value calculation, please make sure the special scanning test sheet for distortion correction is properly placed in the device !</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Prompt</translation>
    </message>
    <message>
        <source>Prompt of Zorvale device</source>
        <translation>For a Zorvale device: after the automatic correction, tick the colour-correction box and run the correction once more. Other devices need not.</translation>
    </message>
    <message>
        <source>Restore failed</source>
        <translation>Restore failed</translation>
    </message>
    <message>
        <source>Restore settings</source>
        <translation>Restore factory settings</translation>
    </message>
    <message>
        <source>Restore succeed</source>
        <translation>Restore successful</translation>
    </message>
    <message>
        <source>Restore the factory settings of the device?</source>
        <translation>Restore the factory settings of the device?</translation>
    </message>
    <message>
        <source>Roller scanned count has been set to 0.</source>
        <translation>Roller scan count has been reset</translation>
    </message>
    <message>
        <source>Roller scanned count reset failed.</source>
        <translation>Failed to clear roller count.</translation>
    </message>
    <message>
        <source>Serial number:</source>
        <translation>Serial number:</translation>
    </message>
    <message>
        <source>Serial number: %1</source>
        <translation>Serial number: %1</translation>
    </message>
    <message>
        <source>Set distortion</source>
        <translation>Set distortion value</translation>
    </message>
    <message>
        <source>Set failed</source>
        <translation>Setting failed</translation>
    </message>
    <message>
        <source>Set succeed</source>
        <translation>Setting successful</translation>
    </message>
    <message>
        <source>Start scan</source>
        <translation>Start scan</translation>
    </message>
    <message>
        <source>The calibration did not end in time.</source>
        <translation>The calibration did not end in time.</translation>
    </message>
    <message>
        <source>The device was closed before the calibration ended.</source>
        <translation>The device was closed before the calibration ended.</translation>
    </message>
    <message>
        <source>The distortion value %1 could not be put back: %2</source>
        <translation>The distortion value %1 could not be put back: %2</translation>
    </message>
    <message>
        <source>The distortion value %1 is back in place.</source>
        <translation>The distortion value %1 is back in place.</translation>
    </message>
    <message>
        <source>The distortion value must be a number above 0.</source>
        <translation>The distortion value must be a number above 0.</translation>
    </message>
    <message>
        <source>Upgrade the firmware of this device?
Device: %1
Firmware: %2
File: %3</source>
        <translation>Upgrade the firmware of this device?
Device: %1
Firmware: %2
File: %3</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>ZIP Files(*.zip *.zip)</source>
        <translation>Compressed file(*.zip)</translation>
    </message>
    <message>
        <source>clear roll count</source>
        <translation>Clear roller count</translation>
    </message>
    <message>
        <source>confirm new password</source>
        <translation>Confirm new password:</translation>
    </message>
    <message>
        <source>correcting...</source>
        <translation>Correcting…</translation>
    </message>
    <message>
        <source>cpu model:</source>
        <translation>CPU model:</translation>
    </message>
    <message>
        <source>device information</source>
        <translation>Device information</translation>
    </message>
    <message>
        <source>device list</source>
        <translation>Device List:</translation>
    </message>
    <message>
        <source>device: %1 upgrade firmware failed, io error</source>
        <translation>Device: %1 Firmware upgrade failed: IO error</translation>
    </message>
    <message>
        <source>device: %1 upgrade firmware failed: %2</source>
        <translation>Device: %1 Firmware upgrade failed: %2</translation>
    </message>
    <message>
        <source>device: %1 upgrade firmware success</source>
        <translation>Device: %1 Firmware upgrade successful</translation>
    </message>
    <message>
        <source>distortion correct</source>
        <translation>Distortion correction</translation>
    </message>
    <message>
        <source>do not support</source>
        <translation>Not supported</translation>
    </message>
    <message>
        <source>download and upgrade</source>
        <translation>Download and upgrade</translation>
    </message>
    <message>
        <source>download firmware fail</source>
        <translation>Firmware download failed</translation>
    </message>
    <message>
        <source>exit</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>file path</source>
        <translation>Upgrade file:</translation>
    </message>
    <message>
        <source>flat correct</source>
        <translation>Flat correction</translation>
    </message>
    <message>
        <source>get version list</source>
        <translation>Get version list</translation>
    </message>
    <message>
        <source>jpg(*.jpg)</source>
        <translation>jpg(*.jpg)</translation>
    </message>
    <message>
        <source>local upgrade</source>
        <translation>Local upgrade</translation>
    </message>
    <message>
        <source>modify password</source>
        <translation>Confirm change</translation>
    </message>
    <message>
        <source>modify password fail</source>
        <translation>Password change failed</translation>
    </message>
    <message>
        <source>modify password success</source>
        <translation>Password changed successfully</translation>
    </message>
    <message>
        <source>motor version:</source>
        <translation>Motor firmware version:</translation>
    </message>
    <message>
        <source>new password</source>
        <translation>New password:</translation>
    </message>
    <message>
        <source>new password can not be empty</source>
        <translation>The new password cannot be empty</translation>
    </message>
    <message>
        <source>new password is inconsistent</source>
        <translation>New passwords do not match</translation>
    </message>
    <message>
        <source>no device opened</source>
        <translation>No device opened</translation>
    </message>
    <message>
        <source>no version available</source>
        <translation>No updates available</translation>
    </message>
    <message>
        <source>old password</source>
        <translation>Old password:</translation>
    </message>
    <message>
        <source>old password is wrong</source>
        <translation>Incorrect old password</translation>
    </message>
    <message>
        <source>online upgrade</source>
        <translation>Upgrade online</translation>
    </message>
    <message>
        <source>open device error</source>
        <translation>Failed to open device</translation>
    </message>
    <message>
        <source>open file path</source>
        <translation>Open local file</translation>
    </message>
    <message>
        <source>password change</source>
        <translation>Change password</translation>
    </message>
    <message>
        <source>roll count:</source>
        <translation>Roller count:</translation>
    </message>
    <message>
        <source>roll count: %1</source>
        <translation>Roller count: %1</translation>
    </message>
    <message>
        <source>scan count:</source>
        <translation>Scan count:</translation>
    </message>
    <message>
        <source>scan count: %1</source>
        <translation>Scan count: %1</translation>
    </message>
    <message>
        <source>support</source>
        <translation>Supported</translation>
    </message>
    <message>
        <source>the archive could not be copied</source>
        <translation>the archive could not be copied</translation>
    </message>
    <message>
        <source>the archive is incomplete: its end is missing</source>
        <translation>the archive is incomplete: its end is missing</translation>
    </message>
    <message>
        <source>the archive holds no files</source>
        <translation>the archive holds no files</translation>
    </message>
    <message>
        <source>the archive is not for this device</source>
        <translation>the archive is not for this device</translation>
    </message>
    <message>
        <source>the archive is damaged</source>
        <translation>the archive is damaged</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>the file cannot be read</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>the file is empty</translation>
    </message>
    <message>
        <source>the file is not a ZIP archive</source>
        <translation>the file is not a ZIP archive</translation>
    </message>
    <message>
        <source>the file is too large for a firmware archive</source>
        <translation>the file is too large for a firmware archive</translation>
    </message>
    <message>
        <source>the selected firmware is not newer than the current version</source>
        <translation>The selected firmware is not newer than the current version</translation>
    </message>
    <message>
        <source>tips</source>
        <translation>Prompt</translation>
    </message>
    <message>
        <source>update firmware</source>
        <translation>Firmware upgrade</translation>
    </message>
    <message>
        <source>upgrade</source>
        <translation>Upgrade</translation>
    </message>
    <message>
        <source>This scanner family does not support firmware upgrades</source>
        <translation>Dòng máy quét này không hỗ trợ nâng cấp firmware</translation>
    </message>
    <message>
        <source>This scanner family does not support restoring the factory settings</source>
        <translation>Dòng máy quét này không hỗ trợ khôi phục cài đặt gốc</translation>
    </message>
    <message>
        <source>online upgrade: %1</source>
        <translation>Online upgrade: %1</translation>
    </message>
    <message>
        <source>version list</source>
        <translation>Version list:</translation>
    </message>
</context>
</TS>
