<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>qarn::fwtool::MainWindow</name>
    <message>
        <source>MainWindow</source>
        <translation>Scanner Maintenance Tool</translation>
    </message>
    <message>
        <source>device list</source>
        <translation>Device List:</translation>
    </message>
    <message>
        <source>no device opened</source>
        <translation>No device opened</translation>
    </message>
    <message>
        <source>Device is opened by other process</source>
        <translation>Device is occupied by another application</translation>
    </message>
    <message>
        <source>open device error</source>
        <translation>Failed to open device</translation>
    </message>
    <message>
        <source>roll count: %1</source>
        <translation>Roller count: %1</translation>
    </message>
    <message>
        <source>scan count: %1</source>
        <translation>Scan count: %1</translation>
    </message>
    <message>
        <source>Motor Version: %1</source>
        <translation>Motor firmware version: %1</translation>
    </message>
    <message>
        <source>do not support</source>
        <translation>Not supported</translation>
    </message>
    <message>
        <source>Do not supported</source>
        <translation>Not supported</translation>
    </message>
    <message>
        <source>Have not corrected</source>
        <translation>Not corrected</translation>
    </message>
    <message>
        <source>exit</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>tips</source>
        <translation>Prompt</translation>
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
        <source>old password is wrong</source>
        <translation>Incorrect old password</translation>
    </message>
    <message>
        <source>new password is inconsistent</source>
        <translation>New passwords do not match</translation>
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
        <source>Restore the factory settings of the device?</source>
        <translation>Restore the factory settings of the device?</translation>
    </message>
    <message>
        <source>Restore succeed</source>
        <translation>Restore successful</translation>
    </message>
    <message>
        <source>Other error:%1</source>
        <translation>Unknown error:%1</translation>
    </message>
    <message>
        <source>device information</source>
        <translation>Device information</translation>
    </message>
    <message>
        <source>flat correct</source>
        <translation>Flat-field correction</translation>
    </message>
    <message>
        <source>distortion correct</source>
        <translation>Distortion correction</translation>
    </message>
    <message>
        <source>update firmware</source>
        <translation>Firmware upgrade</translation>
    </message>
    <message>
        <source>password change</source>
        <translation>Change account password</translation>
    </message>
    <message>
        <source>roll count:</source>
        <translation>Roller count:</translation>
    </message>
    <message>
        <source>scan count:</source>
        <translation>Scan count:</translation>
    </message>
    <message>
        <source>motor version:</source>
        <translation>Motor firmware version:</translation>
    </message>
    <message>
        <source>cpu model:</source>
        <translation>CPU model:</translation>
    </message>
    <message>
        <source>clear roll count</source>
        <translation>Clear roller count</translation>
    </message>
    <message>
        <source>Restore settings</source>
        <translation>Restore factory settings</translation>
    </message>
    <message>
        <source>Correct</source>
        <translation>Start auto correction</translation>
    </message>
    <message>
        <source>Color correct(Zorvale)</source>
        <translation>Color correction (Zorvale)</translation>
    </message>
    <message>
        <source>Get distortion</source>
        <translation>Get distortion value</translation>
    </message>
    <message>
        <source>Set distortion</source>
        <translation>Set distortion value</translation>
    </message>
    <message>
        <source>Count distortion:</source>
        <translation>Calculate distortion value:</translation>
    </message>
    <message>
        <source>Export test paper</source>
        <translation>Export test sheet to local</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>24-bit Color</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>256 Grayscale</translation>
    </message>
    <message>
        <source>Dpi:</source>
        <translation>Resolution:</translation>
    </message>
    <message>
        <source>online upgrade</source>
        <translation>Upgrade online</translation>
    </message>
    <message>
        <source>version list</source>
        <translation>Version list:</translation>
    </message>
    <message>
        <source>get version list</source>
        <translation>Get version list</translation>
    </message>
    <message>
        <source>download and upgrade</source>
        <translation>Download and upgrade</translation>
    </message>
    <message>
        <source>local upgrade</source>
        <translation>Local upgrade</translation>
    </message>
    <message>
        <source>file path</source>
        <translation>Upgrade file：</translation>
    </message>
    <message>
        <source>open file path</source>
        <translation>Open local file</translation>
    </message>
    <message>
        <source>upgrade</source>
        <translation>Upgrade</translation>
    </message>
    <message>
        <source>old password</source>
        <translation>Old password:</translation>
    </message>
    <message>
        <source>new password</source>
        <translation>New password:</translation>
    </message>
    <message>
        <source>confirm new password</source>
        <translation>Confirm new password:</translation>
    </message>
    <message>
        <source>modify password</source>
        <translation>Confirm change</translation>
    </message>
    <message>
        <source>Please confirm that the device has correctly placed the calibration paper!</source>
        <translation>Please make sure the calibration sheet is properly placed in the device !</translation>
    </message>
    <message>
        <source>Prompt of Zorvale device</source>
        <translation>For a Zorvale device: after the automatic correction, tick the colour-correction box and run the correction once more. Other devices need not.</translation>
    </message>
    <message>
        <source>Please confirm that the device has placed a special scanning test paper for distortion correction!</source>
        <translation>Before starting distortion value calculation, please make sure the special scanning test sheet for distortion correction is properly placed in the device !</translation>
    </message>
    <message>
        <source>Device is Running! please wait for the process to end.</source>
        <translation>Device is running! Please wait for the process to end.</translation>
    </message>
</context>
<context>
    <name>qarn::fwtool::LoginDialog</name>
    <message>
        <source>account</source>
        <translation>Account:</translation>
    </message>
    <message>
        <source>password</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>login</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>User login</translation>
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
</TS>
