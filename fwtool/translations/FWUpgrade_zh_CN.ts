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
</context>
</TS>
