<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
  <context>
    <name>MainWindow</name>
    <message>
      <source>The scan was not started.</source>
      <translation>未开始扫描。</translation>
    </message>
    <message>
      <source>modified, save it?</source>
      <translation>图像已修改，是否保存？</translation>
    </message>
    <message>
      <source>act_open</source>
      <translation>打开...</translation>
    </message>
    <message>
      <source>act_insert</source>
      <translation>插入本地文件...</translation>
    </message>
    <message>
      <source>act_save</source>
      <translation>保存</translation>
    </message>
    <message>
      <source>act_saveAs</source>
      <translation>另存为...</translation>
    </message>
    <message>
      <source>act_Export</source>
      <translation>导出...</translation>
    </message>
    <message>
      <source>act_closeFile</source>
      <translation>关闭选中项</translation>
    </message>
    <message>
      <source>act_closeAll</source>
      <translation>关闭所有项</translation>
    </message>
    <message>
      <source>act_deleteFile</source>
      <translation>删除选中项</translation>
    </message>
    <message>
      <source>act_imageInfo</source>
      <translation>图像信息...</translation>
    </message>
    <message>
      <source>act_exit</source>
      <translation>退出</translation>
    </message>
    <message>
      <source>act_ftpUpload</source>
      <translation>FTP上传</translation>
    </message>
    <message>
      <source>act_httpUpload</source>
      <translation>HTTP上传</translation>
    </message>
    <message>
      <source>act_sambaUpload</source>
      <translation>Samba上传</translation>
    </message>
    <message>
      <source>act_autoSave</source>
      <translation>自动保存</translation>
    </message>
    <message>
      <source>act_selectDevice</source>
      <translation>选择设备源...</translation>
    </message>
    <message>
      <source>act_scannerSettings</source>
      <translation>扫描设置</translation>
    </message>
    <message>
      <source>act_acquire</source>
      <translation>扫描</translation>
    </message>
    <message>
      <source>reacquire</source>
      <translation>重新扫描</translation>
    </message>
    <message>
      <source>act_acquireSingle</source>
      <translation>扫描单页</translation>
    </message>
    <message>
      <source>act_acquireInto</source>
      <translation>扫描到...</translation>
    </message>
    <message>
      <source>act_acquireIntoLocal</source>
      <translation>快速扫描到指定位置</translation>
    </message>
    <message>
      <source>act_insertFromScanner</source>
      <translation>从扫描插入...</translation>
    </message>
    <message>
      <source>act_fullscreen</source>
      <translation>全屏显示</translation>
    </message>
    <message>
      <source>act_fitWindowSize</source>
      <translation>适合窗口大小</translation>
    </message>
    <message>
      <source>act_fitWindowWidth</source>
      <translation>适合窗口宽度</translation>
    </message>
    <message>
      <source>act_realSize</source>
      <translation>实际大小</translation>
    </message>
    <message>
      <source>act_zoomIn</source>
      <translation>放大</translation>
    </message>
    <message>
      <source>act_zoomOut</source>
      <translation>缩小</translation>
    </message>
    <message>
      <source>act_frag1x1</source>
      <translation>1 * 1</translation>
    </message>
    <message>
      <source>act_frag2x2</source>
      <translation>2 * 2</translation>
    </message>
    <message>
      <source>act_frag4x4</source>
      <translation>4 * 4</translation>
    </message>
    <message>
      <source>act_fragCustom</source>
      <translation>自定义布局</translation>
    </message>
    <message>
      <source>act_toolBar</source>
      <translation>工具栏</translation>
    </message>
    <message>
      <source>act_statusBar</source>
      <translation>状态栏</translation>
    </message>
    <message>
      <source>act_thumbnailBar</source>
      <translation>缩略图栏</translation>
    </message>
    <message>
      <source>act_colorInfo</source>
      <translation>颜色信息</translation>
    </message>
    <message>
      <source>act_previous</source>
      <translation>上一页</translation>
    </message>
    <message>
      <source>act_next</source>
      <translation>下一页</translation>
    </message>
    <message>
      <source>act_first</source>
      <translation>第一页</translation>
    </message>
    <message>
      <source>act_last</source>
      <translation>最后一页</translation>
    </message>
    <message>
      <source>act_openPageNum</source>
      <translation>跳转到...</translation>
    </message>
    <message>
      <source>act_sortPages</source>
      <translation>书本排序</translation>
    </message>
    <message>
      <source>act_adjust</source>
      <translation>亮度/对比度/伽马...</translation>
    </message>
    <message>
      <source>act_90Left</source>
      <translation>向左旋转90度</translation>
    </message>
    <message>
      <source>act_90Right</source>
      <translation>向右旋转90度</translation>
    </message>
    <message>
      <source>act_180</source>
      <translation>旋转180度</translation>
    </message>
    <message>
      <source>act_multiRotate</source>
      <translation>旋转多页...</translation>
    </message>
    <message>
      <source>act_autoRotateSelected</source>
      <translation>自动旋转选中项</translation>
    </message>
    <message>
      <source>act_autoRotateAll</source>
      <translation>自动旋转所有项</translation>
    </message>
    <message>
      <source>act_autoCrop</source>
      <translation>裁剪/纠偏/去黑边...</translation>
    </message>
    <message>
      <source>act_imageEdit</source>
      <translation>图像编辑...</translation>
    </message>
    <message>
      <source>act_discardBlank</source>
      <translation>自动删除空白页</translation>
    </message>
    <message>
      <source>act_splitImage_h</source>
      <translation>水平拆分</translation>
    </message>
    <message>
      <source>act_splitImage</source>
      <translation>垂直拆分</translation>
    </message>
    <message>
      <source>act_signIn</source>
      <translation>登录...</translation>
    </message>
    <message>
      <source>act_passwordChange</source>
      <translation>修改密码...</translation>
    </message>
    <message>
      <source>act_signOut</source>
      <translation>注销</translation>
    </message>
    <message>
      <source>act_log</source>
      <translation>日志管理...</translation>
    </message>
    <message>
      <source>act_device_log</source>
      <translation>导出设备日志...</translation>
    </message>
    <message>
      <source>act_driver_log</source>
      <translation>导出驱动日志...</translation>
    </message>
    <message>
      <source>act_clrCache</source>
      <translation>缓存设置...</translation>
    </message>
    <message>
      <source>act_clearRoller</source>
      <translation>清除滚轮计数</translation>
    </message>
    <message>
      <source>act_feedback</source>
      <translation>意见与反馈...</translation>
    </message>
    <message>
      <source>act_help</source>
      <translation>帮助</translation>
    </message>
    <message>
      <source>act_about</source>
      <translation>关于...</translation>
    </message>
    <message>
      <source>auto save</source>
      <translation>自动保存</translation>
    </message>
    <message>
      <source>menu_file</source>
      <translation>文件</translation>
    </message>
    <message>
      <source>menu_scan</source>
      <translation>扫描</translation>
    </message>
    <message>
      <source>menu_view</source>
      <translation>视图</translation>
    </message>
    <message>
      <source>menu_Auto_Image_Size</source>
      <translation>自动图像大小</translation>
    </message>
    <message>
      <source>menu_page</source>
      <translation>页面</translation>
    </message>
    <message>
      <source>menu_image</source>
      <translation>图像</translation>
    </message>
    <message>
      <source>menuRotate</source>
      <translation>旋转</translation>
    </message>
    <message>
      <source>menu_user</source>
      <translation>用户</translation>
    </message>
    <message>
      <source>menu_info</source>
      <translation>信息</translation>
    </message>
    <message>
      <source>menu_language</source>
      <translation>语言</translation>
    </message>
    <message>
      <source>toolBar</source>
      <translation>工具栏</translation>
    </message>
    <message>
      <source>Question</source>
      <translation>询问</translation>
    </message>
    <message>
      <source>TervanaScan</source>
      <translation>TervanaScan</translation>
    </message>
    <message>
      <source>Please go to 'Menu Bar -&gt;Scan' to select a device</source>
      <translation>请到“菜单栏-&gt;扫描”选择设备</translation>
    </message>
    <message>
      <source>No scanner of the installed sources is attached</source>
      <translation>没有连接已安装数据源的扫描仪</translation>
    </message>
    <message>
      <source>Device %1 is open</source>
      <translation>设备 %1 已打开</translation>
    </message>
    <message>
      <source>Prompt</source>
      <translation>提示</translation>
    </message>
    <message>
      <source>This action cannot be undone. Please confirm whether you wish to proceed?</source>
      <translation>此操作无法撤销，请确认是否继续？</translation>
    </message>
    <message>
      <source>This scan is complete. Do you want to continue scanning?</source>
      <translation>本次扫描已完成，是否继续扫描？</translation>
    </message>
    <message>
      <source>Move To...</source>
      <translation>移动到...</translation>
    </message>
    <message>
      <source>Insert files</source>
      <translation>插入文件</translation>
    </message>
    <message>
      <source>Grid</source>
      <translation>多列显示</translation>
    </message>
    <message>
      <source>Not supported</source>
      <translation>不支持</translation>
    </message>
    <message>
      <source>%1 page(s) could not be saved to the cache.</source>
      <translation>%1 页无法保存到缓存。</translation>
    </message>
    <message>
      <source>%1 page(s) from the scanner could not be read and are missing.</source>
      <translation>%1 页扫描的页面无法读取，已丢失。</translation>
    </message>
    <message>
      <source>The scan stopped on a device fault (condition %1).</source>
      <translation>扫描因设备故障而停止（条件码 %1）。</translation>
    </message>
    <message>
      <source>%1 page(s) could not be written into the folder.</source>
      <translation>%1 页无法写入文件夹。</translation>
    </message>
    <message>
      <source>&lt;p&gt;Company GPS: &lt;a href="%1"&gt;%2&lt;/a&gt;&lt;/p&gt;</source>
      <translation>&lt;p&gt;公司位置：&lt;a href="%1"&gt;%2&lt;/a&gt;&lt;/p&gt;</translation>
    </message>
    <message>
      <source>&lt;p&gt;Company address: %1&lt;/p&gt;</source>
      <translation>&lt;p&gt;公司地址：%1&lt;/p&gt;</translation>
    </message>
    <message>
      <source>&lt;p&gt;Company telephone: %1&lt;/p&gt;</source>
      <translation>&lt;p&gt;公司电话：%1&lt;/p&gt;</translation>
    </message>
    <message>
      <source>&lt;p&gt;Company website: &lt;a href="%1"&gt;%1&lt;/a&gt;&lt;/p&gt;</source>
      <translation>&lt;p&gt;公司网址：&lt;a href="%1"&gt;%1&lt;/a&gt;&lt;/p&gt;</translation>
    </message>
    <message>
      <source>&lt;p&gt;Copyright: %1&lt;/p&gt;</source>
      <translation>&lt;p&gt;版权所有：%1&lt;/p&gt;</translation>
    </message>
    <message>
      <source>&lt;p&gt;DriverVer: %1&lt;/p&gt;</source>
      <translation>&lt;p&gt;驱动版本：%1&lt;/p&gt;</translation>
    </message>
    <message>
      <source>&lt;p&gt;Vendor: %1&lt;/p&gt;</source>
      <translation>&lt;p&gt;厂商：%1&lt;/p&gt;</translation>
    </message>
    <message>
      <source>A scanned page could not be saved to the cache: %1 (%2)</source>
      <translation>扫描的页面无法保存到缓存：%1（%2）</translation>
    </message>
    <message>
      <source>A scanned page could not be written into the folder: %1 (%2)</source>
      <translation>扫描的页面无法写入文件夹：%1（%2）</translation>
    </message>
    <message>
      <source>Accessed date/time</source>
      <translation>访问日期/时间</translation>
    </message>
    <message>
      <source>Already exist images in image list.
Do you want to clear?</source>
      <translation>图像列表中已有图像。
是否清除？</translation>
    </message>
    <message>
      <source>Are you sure to close?</source>
      <translation>确定要关闭吗？</translation>
    </message>
    <message>
      <source>Are you sure to delete selected file?</source>
      <translation>确定要删除选中的文件吗？</translation>
    </message>
    <message>
      <source>Automatically save the edited the edited iamge when switching pictures. To cancel, uncheck the menu item: image-&gt; automatically save</source>
      <translation>切换图片时自动保存编辑过的图像。如需取消，请取消勾选菜单项：图像-&gt;自动保存</translation>
    </message>
    <message>
      <source>Baidu map access</source>
      <translation>地图</translation>
    </message>
    <message>
      <source>Clear, then start scan</source>
      <translation>清除后开始扫描</translation>
    </message>
    <message>
      <source>Color</source>
      <translation>颜色</translation>
    </message>
    <message>
      <source>Color model</source>
      <translation>颜色模式</translation>
    </message>
    <message>
      <source>Creation date/time</source>
      <translation>创建日期/时间</translation>
    </message>
    <message>
      <source>DPI</source>
      <translation>分辨率</translation>
    </message>
    <message>
      <source>Detected that the cache directory disk space is less than 500MB, scanning failed to start, please clear the disk space and retry.</source>
      <translation>检测到缓存目录所在磁盘空间不足500MB，扫描无法启动，请清理磁盘空间后重试。</translation>
    </message>
    <message>
      <source>Device is Running!
Please finish scanning first.</source>
      <translation>设备正在运行！
请先完成扫描。</translation>
    </message>
    <message>
      <source>Device is offline</source>
      <translation>设备已离线</translation>
    </message>
    <message>
      <source>Do NOT clear, then start scan</source>
      <translation>不清除，开始扫描</translation>
    </message>
    <message>
      <source>Document missing! It would be deleted or renamed.</source>
      <translation>文件丢失！文件可能已被删除或重命名。</translation>
    </message>
    <message>
      <source>Due to insufficient disk space in the cache directory, this scan was forced to stop. Please clean up the disk space and try again.</source>
      <translation>由于缓存目录磁盘空间不足，本次扫描被强制停止。请清理磁盘空间后重试。</translation>
    </message>
    <message>
      <source>Error</source>
      <translation>错误</translation>
    </message>
    <message>
      <source>Failed</source>
      <translation>失败</translation>
    </message>
    <message>
      <source>Failed to load dynamic library</source>
      <translation>加载动态库失败</translation>
    </message>
    <message>
      <source>File data error</source>
      <translation>文件数据错误</translation>
    </message>
    <message>
      <source>File does not exist</source>
      <translation>文件不存在</translation>
    </message>
    <message>
      <source>File name</source>
      <translation>文件名</translation>
    </message>
    <message>
      <source>File path</source>
      <translation>文件路径</translation>
    </message>
    <message>
      <source>File size</source>
      <translation>文件大小</translation>
    </message>
    <message>
      <source>Format</source>
      <translation>格式</translation>
    </message>
    <message>
      <source>Frame</source>
      <translation>帧</translation>
    </message>
    <message>
      <source>Gray</source>
      <translation>灰度</translation>
    </message>
    <message>
      <source>Height</source>
      <translation>高度</translation>
    </message>
    <message>
      <source>Image format processing error</source>
      <translation>图像格式处理错误</translation>
    </message>
    <message>
      <source>Image processing failed</source>
      <translation>图像处理失败</translation>
    </message>
    <message>
      <source>Insert images</source>
      <translation>插入图像</translation>
    </message>
    <message>
      <source>Insufficient access rights</source>
      <translation>访问权限不足</translation>
    </message>
    <message>
      <source>Modified date/time</source>
      <translation>修改日期/时间</translation>
    </message>
    <message>
      <source>Mono</source>
      <translation>黑白</translation>
    </message>
    <message>
      <source>None</source>
      <translation>无</translation>
    </message>
    <message>
      <source>Ocr failed</source>
      <translation>文字识别失败</translation>
    </message>
    <message>
      <source>Ocr init failed</source>
      <translation>文字识别初始化失败</translation>
    </message>
    <message>
      <source>Open failed</source>
      <translation>打开失败</translation>
    </message>
    <message>
      <source>Open images</source>
      <translation>打开图像</translation>
    </message>
    <message>
      <source>Out of memory</source>
      <translation>内存不足</translation>
    </message>
    <message>
      <source>Please select at least one picture before export</source>
      <translation>导出前请至少选择一张图片</translation>
    </message>
    <message>
      <source>Print size</source>
      <translation>打印尺寸</translation>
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
      <source>Sure to sign out administrator account?</source>
      <translation>确定要注销管理员账户吗？</translation>
    </message>
    <message>
      <source>Text recognition could not be started; the files stay as scanned.</source>
      <translation>无法启动文字识别，文件保持扫描时的样子。</translation>
    </message>
    <message>
      <source>Text recognition failed for %1; kept as %2</source>
      <translation>%1 的文字识别失败，已保存为 %2</translation>
    </message>
    <message>
      <source>Text recognition failed; these files were kept as TIFF images:</source>
      <translation>文字识别失败，以下文件已保存为TIFF图像：</translation>
    </message>
    <message>
      <source>The device does not support this operation</source>
      <translation>设备不支持此操作</translation>
    </message>
    <message>
      <source>The language switch is successful and takes effect the next time the software is started!</source>
      <translation>语言切换成功，下次启动软件时生效！</translation>
    </message>
    <message>
      <source>The new password could not be saved; the old one stays.</source>
      <translation>新密码无法保存，旧密码仍然有效。</translation>
    </message>
    <message>
      <source>The scan could not be started (error 0x%1).</source>
      <translation>无法启动扫描（错误 0x%1）。</translation>
    </message>
    <message>
      <source>The scan could not be started: %1.</source>
      <translation>无法开始扫描：%1。</translation>
    </message>
    <message>
      <source>No scanner is attached, so nothing was scanned. Connect the scanner, switch it on, then choose it in %1 &gt; %2.</source>
      <translation>未连接扫描仪，因此没有扫描。请连接扫描仪并打开电源，然后在“%1 &gt; %2”中选择它。</translation>
    </message>
    <message>
      <source>The chosen source could not be opened: its scanner may not be attached or switched on.</source>
      <translation>无法打开所选的设备源：其扫描仪可能未连接或未开机。</translation>
    </message>
    <message>
      <source>the feeder is empty</source>
      <translation>进纸器中没有纸张</translation>
    </message>
    <message>
      <source>the paper jammed</source>
      <translation>卡纸</translation>
    </message>
    <message>
      <source>a double feed was detected</source>
      <translation>检测到双张进纸</translation>
    </message>
    <message>
      <source>a folded corner was detected</source>
      <translation>检测到折角</translation>
    </message>
    <message>
      <source>the scanner is in use by another program</source>
      <translation>扫描仪正被其他程序使用</translation>
    </message>
    <message>
      <source>access to the scanner was denied</source>
      <translation>扫描仪拒绝访问</translation>
    </message>
    <message>
      <source>there is not enough memory</source>
      <translation>内存不足</translation>
    </message>
    <message>
      <source>There are pictures that have not been saved.
Are you sure to close all images?</source>
      <translation>有图片尚未保存。
确定要关闭所有图像吗？</translation>
    </message>
    <message>
      <source>There are pictures that have not been saved.
Are you sure to close this image?</source>
      <translation>有图片尚未保存。
确定要关闭此图像吗？</translation>
    </message>
    <message>
      <source>There are pictures that have not been saved.
Are you sure to close?</source>
      <translation>有图片尚未保存。
确定要关闭吗？</translation>
    </message>
    <message>
      <source>Warning</source>
      <translation>警告</translation>
    </message>
    <message>
      <source>When deleting a selected item, the entire file will be deleted. Do you want to continue?</source>
      <translation>删除选中项时将删除整个文件，是否继续？</translation>
    </message>
    <message>
      <source>Width</source>
      <translation>宽度</translation>
    </message>
    <message>
      <source>about %1</source>
      <translation>关于 %1</translation>
    </message>
    <message>
      <source>aquireinto folder limit:%1</source>
      <translation>无权访问批量扫描文件夹：%1</translation>
    </message>
    <message>
      <source>are you sure to clear the roller count?</source>
      <translation>确定要清除滚轴计数吗？</translation>
    </message>
    <message>
      <source>binary</source>
      <translation>黑白</translation>
    </message>
    <message>
      <source>cache path folder limit:%1</source>
      <translation>无权访问缓存文件夹：%1</translation>
    </message>
    <message>
      <source>cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>cancel auto save</source>
      <translation>取消自动保存</translation>
    </message>
    <message>
      <source>colorInfo disenabled</source>
      <translation>颜色信息已关闭</translation>
    </message>
    <message>
      <source>colorInfo enabled</source>
      <translation>颜色信息已开启</translation>
    </message>
    <message>
      <source>confirm operation</source>
      <translation>确认操作</translation>
    </message>
    <message>
      <source>default scheme</source>
      <translation>默认方案</translation>
    </message>
    <message>
      <source>depth</source>
      <translation>位深</translation>
    </message>
    <message>
      <source>enabling automatic saving</source>
      <translation>已开启自动保存</translation>
    </message>
    <message>
      <source>error</source>
      <translation>错误</translation>
    </message>
    <message>
      <source>find savePath in thumbnail</source>
      <translation>保存路径在缩略图中已存在</translation>
    </message>
    <message>
      <source>gray</source>
      <translation>灰度</translation>
    </message>
    <message>
      <source>rgb</source>
      <translation>彩色</translation>
    </message>
    <message>
      <source>save image doc failed: </source>
      <translation>保存图像文件失败：</translation>
    </message>
    <message>
      <source>save succeed</source>
      <translation>保存成功</translation>
    </message>
    <message>
      <source>statusBar displayed</source>
      <translation>状态栏已显示</translation>
    </message>
    <message>
      <source>statusBar hidden</source>
      <translation>状态栏已隐藏</translation>
    </message>
    <message>
      <source>thumbnailBar enabled</source>
      <translation>缩略图栏已显示</translation>
    </message>
    <message>
      <source>thumbnailBar hidden</source>
      <translation>缩略图栏已隐藏</translation>
    </message>
    <message>
      <source>tips</source>
      <translation>提示</translation>
    </message>
    <message>
      <source>toolBar displayed</source>
      <translation>工具栏已显示</translation>
    </message>
    <message>
      <source>toolBar hidden</source>
      <translation>工具栏已隐藏</translation>
    </message>
    <message>
      <source>when switching pictures, save the edited pictures directly without reminding</source>
      <translation>切换图片时直接保存编辑过的图片，不再提醒</translation>
    </message>
    <message>
      <source>the scanner reported a failure without naming it</source>
      <translation>扫描仪报告了未说明原因的故障</translation>
    </message>
    <message>
      <source>the scanner is no longer connected</source>
      <translation>扫描仪已断开连接</translation>
    </message>
    <message>
      <source>the connection to the scanner failed</source>
      <translation>与扫描仪的通信失败</translation>
    </message>
    <message>
      <source>a setting is outside the range the scanner takes</source>
      <translation>某项设置超出了扫描仪支持的范围</translation>
    </message>
    <message>
      <source>the scanner does not support this</source>
      <translation>扫描仪不支持此操作</translation>
    </message>
    <message>
      <source>a setting has a value the scanner does not take</source>
      <translation>某项设置的值不被扫描仪接受</translation>
    </message>
    <message>
      <source>the scanner was not ready for this step</source>
      <translation>扫描仪尚未准备好执行此步骤</translation>
    </message>
    <message>
      <source>the file already exists</source>
      <translation>文件已存在</translation>
    </message>
    <message>
      <source>a file could not be opened</source>
      <translation>无法打开文件</translation>
    </message>
    <message>
      <source>a file could not be written</source>
      <translation>无法写入文件</translation>
    </message>
    <message>
      <source>the scanner cover is open</source>
      <translation>扫描仪盖板已打开</translation>
    </message>
    <message>
      <source>the scanner could not focus</source>
      <translation>扫描仪无法对焦</translation>
    </message>
    <message>
      <source>the document is too light</source>
      <translation>文档颜色太浅</translation>
    </message>
    <message>
      <source>the document is too dark</source>
      <translation>文档颜色太深</translation>
    </message>
    <message>
      <source>the scan was cancelled</source>
      <translation>扫描已取消</translation>
    </message>
    <message>
      <source>the scanner is busy</source>
      <translation>扫描仪正忙</translation>
    </message>
    <message>
      <source>the scanner has no more images</source>
      <translation>扫描仪没有更多图像</translation>
    </message>
    <message>
      <source>the scanner is not open</source>
      <translation>扫描仪未打开</translation>
    </message>
    <message>
      <source>the scan has not started</source>
      <translation>扫描尚未开始</translation>
    </message>
    <message>
      <source>the scanner did not answer in time</source>
      <translation>扫描仪未及时响应</translation>
    </message>
    <message>
      <source>a file could not be created</source>
      <translation>无法创建文件</translation>
    </message>
    <message>
      <source>the data from the scanner was damaged</source>
      <translation>来自扫描仪的数据已损坏</translation>
    </message>
    <message>
      <source>the driver's language pack is missing</source>
      <translation>缺少驱动程序的语言包</translation>
    </message>
    <message>
      <source>the image processing failed</source>
      <translation>图像处理失败</translation>
    </message>
    <message>
      <source>the image correction failed</source>
      <translation>图像校正失败</translation>
    </message>
    <message>
      <source>the images came in the wrong order</source>
      <translation>图像顺序错误</translation>
    </message>
    <message>
      <source>the driver is not ready</source>
      <translation>驱动程序尚未就绪</translation>
    </message>
    <message>
      <source>a sheet moved while it was scanned</source>
      <translation>纸张在扫描时发生晃动</translation>
    </message>
    <message>
      <source>the USB connection could not be set up</source>
      <translation>无法建立 USB 连接</translation>
    </message>
    <message>
      <source>the scanner is asleep; wake it up</source>
      <translation>扫描仪处于休眠状态，请将其唤醒</translation>
    </message>
    <message>
      <source>the scanner is in counting mode</source>
      <translation>扫描仪处于计数模式</translation>
    </message>
    <message>
      <source>the scan was stopped on the scanner</source>
      <translation>扫描已在扫描仪上停止</translation>
    </message>
    <message>
      <source>a staple was detected</source>
      <translation>检测到订书钉</translation>
    </message>
    <message>
      <source>a sheet went in skewed</source>
      <translation>纸张进纸歪斜</translation>
    </message>
    <message>
      <source>a sheet does not have the set size</source>
      <translation>纸张尺寸与设置不符</translation>
    </message>
    <message>
      <source>the scanner delivered no image</source>
      <translation>扫描仪未输出图像</translation>
    </message>
    <message>
      <source>the scanner reported a scanning fault</source>
      <translation>扫描仪报告扫描故障</translation>
    </message>
    <message>
      <source>the computer could not take the images in time</source>
      <translation>计算机未能及时接收图像</translation>
    </message>
    <message>
      <source>the scanner is calibrating itself</source>
      <translation>扫描仪正在自动校准</translation>
    </message>
    <message>
      <source>a hole was detected in a sheet</source>
      <translation>检测到纸张上有孔洞</translation>
    </message>
    <message>
      <source>the scanner is still starting up</source>
      <translation>扫描仪仍在启动中</translation>
    </message>
    <message>
      <source>the scanner is in an unknown state</source>
      <translation>扫描仪处于未知状态</translation>
    </message>
    <message>
      <source>the scanner's glass is dirty; clean it</source>
      <translation>扫描仪玻璃脏污，请清洁</translation>
    </message>
    <message>
      <source>the scanner's firmware information is wrong</source>
      <translation>扫描仪的固件信息有误</translation>
    </message>
    <message>
      <source>the scanner's motor is too hot; let it cool</source>
      <translation>扫描仪电机温度过高，请等待冷却</translation>
    </message>
    <message>
      <source>the scanner's calibration data is missing</source>
      <translation>缺少扫描仪的校准数据</translation>
    </message>
    <message>
      <source>the number of images does not match the sheets fed</source>
      <translation>图像数量与进纸张数不符</translation>
    </message>
    <message>
      <source>The scan stopped: %1.</source>
      <translation>扫描已停止：%1。</translation>
    </message>
    <message>
      <source>Device %1 is no longer connected</source>
      <translation>设备 %1 已断开连接</translation>
    </message>
    <message>
      <source>%1 scanned file(s) of an interrupted text recognition were kept as TIFF images beside their documents.</source>
      <translation>已将中断的文字识别中的 %1 个扫描文件保留为 TIFF 图像，位于其文档旁边。</translation>
    </message>
    <message>
      <source>Text recognition lacks the language data %1 in %2 (Debian packages: %3).</source>
      <translation>文字识别缺少语言数据 %1（位于 %2）（Debian 软件包：%3）。</translation>
    </message>
  </context>
  <context>
    <name>Widget_StatusBar</name>
    <message>
      <source>page</source>
      <translation>页码</translation>
    </message>
    <message>
      <source>size</source>
      <translation>分辨率</translation>
    </message>
    <message>
      <source>mousePos</source>
      <translation>坐标</translation>
    </message>
    <message>
      <source>zoom</source>
      <translation>缩放</translation>
    </message>
  </context>
  <context>
    <name>DeviceUser</name>
    <message>
      <source>Select log file path</source>
      <translation>选择日志文件路径</translation>
    </message>
  </context>
  <context>
    <name>DeviceUserMgr</name>
    <message>
      <source>Device source not found!</source>
      <translation>未找到设备源！</translation>
    </message>
    <message>
      <source>Prompt</source>
      <translation>提示</translation>
    </message>
  </context>
  <context>
    <name>DialogVostrelDeviceType</name>
    <message>
      <source>Cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>Dialog</source>
      <translation>设备类型</translation>
    </message>
    <message>
      <source>IP:</source>
      <translation>IP：</translation>
    </message>
    <message>
      <source>Model:</source>
      <translation>型号：</translation>
    </message>
    <message>
      <source>Name:</source>
      <translation>名称：</translation>
    </message>
    <message>
      <source>Network</source>
      <translation>网络</translation>
    </message>
    <message>
      <source>OK</source>
      <translation>确定</translation>
    </message>
    <message>
      <source>Port:</source>
      <translation>端口：</translation>
    </message>
    <message>
      <source>The device settings could not be saved in %1.</source>
      <translation>无法将设备设置保存到 %1。</translation>
    </message>
    <message>
      <source>USB</source>
      <translation>USB</translation>
    </message>
    <message>
      <source>Warning</source>
      <translation>警告</translation>
    </message>
  </context>
  <context>
    <name>Dialog_AbnormalImage</name>
    <message>
      <source>Dialog</source>
      <translation>异常图像</translation>
    </message>
    <message>
      <source>Discard</source>
      <translation>丢弃</translation>
    </message>
    <message>
      <source>Reserve</source>
      <translation>保留</translation>
    </message>
  </context>
  <context>
    <name>Dialog_Admin</name>
    <message>
      <source>Account sign in</source>
      <translation>账户登录</translation>
    </message>
    <message>
      <source>Account:</source>
      <translation>账户：</translation>
    </message>
    <message>
      <source>Administrator</source>
      <translation>管理员</translation>
    </message>
    <message>
      <source>Cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>Password incorrect. Please try again.</source>
      <translation>密码错误，请重试。</translation>
    </message>
    <message>
      <source>Show password</source>
      <translation>显示密码</translation>
    </message>
    <message>
      <source>Sign In</source>
      <translation>登录</translation>
    </message>
    <message>
      <source>Type password</source>
      <translation>输入密码</translation>
    </message>
    <message>
      <source>Warning</source>
      <translation>警告</translation>
    </message>
    <message>
      <source>password:</source>
      <translation>密码：</translation>
    </message>
  </context>
  <context>
    <name>Dialog_AquireInto</name>
    <message>
      <source>The scheme "%1" stores the format "%2", which is not one of the formats offered; choose one from the list.</source>
      <translation>方案“%1”保存的格式“%2”不是可选的格式之一，请从列表中选择一种格式。</translation>
    </message>
    <message>
      <source>A scheme name cannot hold ",", "[", "]" or "=".</source>
      <translation>方案名称不能包含“,”、“[”、“]”或“=”。</translation>
    </message>
    <message>
      <source>All pages</source>
      <translation>所有页</translation>
    </message>
    <message>
      <source>Batch scanning</source>
      <translation>批量扫描</translation>
    </message>
    <message>
      <source>Browse directory</source>
      <translation>浏览目录</translation>
    </message>
    <message>
      <source>Cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>Change name</source>
      <translation>修改名称</translation>
    </message>
    <message>
      <source>Compression option</source>
      <translation>压缩选项</translation>
    </message>
    <message>
      <source>Digit(s)</source>
      <translation>位数</translation>
    </message>
    <message>
      <source>Directory</source>
      <translation>目录</translation>
    </message>
    <message>
      <source>Even and odd pages</source>
      <translation>奇偶页</translation>
    </message>
    <message>
      <source>Even pages</source>
      <translation>偶数页</translation>
    </message>
    <message>
      <source>File name</source>
      <translation>文件名</translation>
    </message>
    <message>
      <source>File name index</source>
      <translation>文件名序号</translation>
    </message>
    <message>
      <source>Format</source>
      <translation>格式</translation>
    </message>
    <message>
      <source>Found scheme</source>
      <translation>新建方案</translation>
    </message>
    <message>
      <source>Name</source>
      <translation>名称</translation>
    </message>
    <message>
      <source>Odd pages</source>
      <translation>奇数页</translation>
    </message>
    <message>
      <source>Ok and Scan</source>
      <translation>确定并扫描</translation>
    </message>
    <message>
      <source>Pages per file</source>
      <translation>每个文件页数</translation>
    </message>
    <message>
      <source>Restore Defaults</source>
      <translation>恢复默认</translation>
    </message>
    <message>
      <source>Save</source>
      <translation>保存</translation>
    </message>
    <message>
      <source>Save as multipages (TIFF/PDF/OFD/GIF)</source>
      <translation>保存为多页文件（TIFF/PDF/OFD/GIF）</translation>
    </message>
    <message>
      <source>Start index</source>
      <translation>起始序号</translation>
    </message>
    <message>
      <source>The configuration scheme already exists</source>
      <translation>配置方案已存在</translation>
    </message>
    <message>
      <source>The name is empty.</source>
      <translation>名称为空。</translation>
    </message>
    <message>
      <source>The name is used by the program's own settings.</source>
      <translation>该名称已被程序自身的设置使用。</translation>
    </message>
    <message>
      <source>Use subfolder based on blank pages</source>
      <translation>按空白页使用子文件夹</translation>
    </message>
    <message>
      <source>Use subfolder based on current date</source>
      <translation>按当前日期使用子文件夹</translation>
    </message>
    <message>
      <source>Use subfolder based on image color type</source>
      <translation>按图像颜色类型使用子文件夹</translation>
    </message>
    <message>
      <source>change name</source>
      <translation>修改名称</translation>
    </message>
    <message>
      <source>configuration scheme management</source>
      <translation>配置方案管理</translation>
    </message>
    <message>
      <source>delete</source>
      <translation>删除</translation>
    </message>
    <message>
      <source>delete all configurations</source>
      <translation>删除所有配置</translation>
    </message>
    <message>
      <source>e.g. '%1%2'</source>
      <translation>例如：“%1%2”</translation>
    </message>
    <message>
      <source>existing configuration scheme</source>
      <translation>现有配置方案</translation>
    </message>
    <message>
      <source>found scheme</source>
      <translation>新建方案</translation>
    </message>
    <message>
      <source>tips</source>
      <translation>提示</translation>
    </message>
    <message>
      <source>No folder is set for batch scanning: choose or type one.</source>
      <translation>未设置批量扫描文件夹：请选择或输入一个文件夹。</translation>
    </message>
    <message>
      <source>The batch scanning folder "%1" is not a full path: type a full folder path, starting with "/".</source>
      <translation>批量扫描文件夹“%1”不是完整路径：请输入以“/”开头的完整文件夹路径。</translation>
    </message>
  </context>
  <context>
    <name>Dialog_ClrCache</name>
    <message>
      <source>Browse directory</source>
      <translation>浏览目录</translation>
    </message>
    <message>
      <source>Cache clear failed or incompletely clear.</source>
      <translation>缓存清除失败或未完全清除。</translation>
    </message>
    <message>
      <source>Cache clear successfully.</source>
      <translation>缓存清除成功。</translation>
    </message>
    <message>
      <source>Cache occupied space:</source>
      <translation>缓存占用空间：</translation>
    </message>
    <message>
      <source>Cache path:</source>
      <translation>缓存路径：</translation>
    </message>
    <message>
      <source>Clear Cache</source>
      <translation>清除缓存</translation>
    </message>
    <message>
      <source>Dialog</source>
      <translation>清除缓存</translation>
    </message>
    <message>
      <source>Information</source>
      <translation>信息</translation>
    </message>
    <message>
      <source>Main window contains temporary files, clear cache would remove all of them.
 Continue to clear?</source>
      <translation>主窗口中有临时文件，清除缓存将删除全部临时文件。
是否继续清除？</translation>
    </message>
    <message>
      <source>No cached file is available</source>
      <translation>没有可用的缓存文件</translation>
    </message>
    <message>
      <source>Number of files:</source>
      <translation>文件数量：</translation>
    </message>
    <message>
      <source>Question</source>
      <translation>询问</translation>
    </message>
    <message>
      <source>Warning</source>
      <translation>警告</translation>
    </message>
    <message>
      <source>cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>create cachePath failed: </source>
      <translation>创建缓存路径失败：</translation>
    </message>
    <message>
      <source>directory can not be empty</source>
      <translation>目录不能为空</translation>
    </message>
    <message>
      <source>ok</source>
      <translation>确定</translation>
    </message>
    <message>
      <source>tips</source>
      <translation>提示</translation>
    </message>
  </context>
  <context>
    <name>Dialog_DiscardBlank</name>
    <message>
      <source>%1 pages examined, %2 blank pages removed.</source>
      <translation>已检查 %1 页，删除空白页 %2 页。</translation>
    </message>
    <message>
      <source>Auto-delete blank pages progress</source>
      <translation>自动删除空白页进度</translation>
    </message>
    <message>
      <source>Stopped: %1 of %2 pages examined, %3 blank pages removed.</source>
      <translation>已停止：已检查 %2 页中的 %1 页，删除空白页 %3 页。</translation>
    </message>
    <message>
      <source>stop</source>
      <translation>停止</translation>
    </message>
  </context>
  <context>
    <name>Dialog_Export</name>
    <message>
      <source>All Pages</source>
      <translation>所有页</translation>
    </message>
    <message>
      <source>Chosen Pages</source>
      <translation>选中的页</translation>
    </message>
    <message>
      <source>Compression Option</source>
      <translation>压缩选项</translation>
    </message>
    <message>
      <source>Export</source>
      <translation>导出</translation>
    </message>
    <message>
      <source>Input is not valid.
Page range will be 'Chosen Pages'.</source>
      <translation>输入无效。
页面范围将为“选中的页”。</translation>
    </message>
    <message>
      <source>Nominate Pages(example:1,3,6 or 3-6)</source>
      <translation>指定页（例如：1,3,6 或 3-6）</translation>
    </message>
    <message>
      <source>Ocr type:</source>
      <translation>OCR类型：</translation>
    </message>
    <message>
      <source>Page Range</source>
      <translation>页面范围</translation>
    </message>
    <message>
      <source>Page:</source>
      <translation>页码：</translation>
    </message>
    <message>
      <source>Question</source>
      <translation>询问</translation>
    </message>
    <message>
      <source>Save as multipages (TIFF/PDF/OFD/GIF)</source>
      <translation>保存为多页文件（TIFF/PDF/OFD/GIF）</translation>
    </message>
    <message>
      <source>The file already exists. Do you want to overwrite it?</source>
      <translation>文件已存在，是否覆盖？</translation>
    </message>
    <message>
      <source>find savePath in thumbnail</source>
      <translation>保存路径在缩略图中已存在</translation>
    </message>
    <message>
      <source>tips</source>
      <translation>提示</translation>
    </message>
  </context>
  <context>
    <name>Dialog_ExportImageFile</name>
    <message>
      <source>Dialog</source>
      <translation>导出进度</translation>
    </message>
    <message>
      <source>export failed: </source>
      <translation>导出失败：</translation>
    </message>
    <message>
      <source>export stopped: %1 of %2 pages written</source>
      <translation>导出已停止：已写入 %2 页中的 %1 页</translation>
    </message>
    <message>
      <source>export succeed</source>
      <translation>导出成功</translation>
    </message>
    <message>
      <source>stop</source>
      <translation>停止导出</translation>
    </message>
  </context>
  <context>
    <name>Dialog_Feedback</name>
    <message>
      <source>Comments and suggestions cannot be empty.</source>
      <translation>意见和建议不能为空。</translation>
    </message>
    <message>
      <source>Please leave your phone number, QQ or email address (required field).</source>
      <translation>请留下您的电话号码、QQ或电子邮箱（必填）。</translation>
    </message>
    <message>
      <source>Please leave your valuable comments and suggestions (required field).</source>
      <translation>请留下您宝贵的意见和建议（必填）。</translation>
    </message>
    <message>
      <source>The contact information column cannot be empty.</source>
      <translation>联系方式不能为空。</translation>
    </message>
    <message>
      <source>cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>contact:</source>
      <translation>联系方式：</translation>
    </message>
    <message>
      <source>error</source>
      <translation>错误</translation>
    </message>
    <message>
      <source>feedback</source>
      <translation>意见反馈</translation>
    </message>
    <message>
      <source>feedback:</source>
      <translation>意见反馈：</translation>
    </message>
    <message>
      <source>submit</source>
      <translation>提交</translation>
    </message>
  </context>
  <context>
    <name>Dialog_FragmentLayout</name>
    <message>
      <source>Cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>Col:</source>
      <translation>列：</translation>
    </message>
    <message>
      <source>Layout</source>
      <translation>布局</translation>
    </message>
    <message>
      <source>OK</source>
      <translation>确定</translation>
    </message>
    <message>
      <source>Row:</source>
      <translation>行：</translation>
    </message>
  </context>
  <context>
    <name>Dialog_FullScreen</name>
    <message>
      <source>Exit fullscreen</source>
      <translation>退出全屏</translation>
    </message>
    <message>
      <source>Full Screen</source>
      <translation>全屏</translation>
    </message>
  </context>
  <context>
    <name>Dialog_ImageEditor</name>
    <message>
      <source>%1 pix</source>
      <translation>%1 像素</translation>
    </message>
    <message>
      <source>100%</source>
      <translation>100%</translation>
    </message>
    <message>
      <source>1:1</source>
      <translation>1:1</translation>
    </message>
    <message>
      <source>Arrow</source>
      <translation>箭头</translation>
    </message>
    <message>
      <source>Cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>Clear</source>
      <translation>清除</translation>
    </message>
    <message>
      <source>Clip</source>
      <translation>裁剪</translation>
    </message>
    <message>
      <source>Color</source>
      <translation>颜色</translation>
    </message>
    <message>
      <source>Custom</source>
      <translation>自定义</translation>
    </message>
    <message>
      <source>Dialog_ImageEditor</source>
      <translation>图像编辑</translation>
    </message>
    <message>
      <source>Ellipse</source>
      <translation>椭圆</translation>
    </message>
    <message>
      <source>Fit</source>
      <translation>适应窗口</translation>
    </message>
    <message>
      <source>Line</source>
      <translation>直线</translation>
    </message>
    <message>
      <source>LineWidth</source>
      <translation>线宽</translation>
    </message>
    <message>
      <source>Mask</source>
      <translation>遮盖</translation>
    </message>
    <message>
      <source>Ok</source>
      <translation>确定</translation>
    </message>
    <message>
      <source>Pen</source>
      <translation>画笔</translation>
    </message>
    <message>
      <source>Rect</source>
      <translation>矩形</translation>
    </message>
    <message>
      <source>Redo</source>
      <translation>重做</translation>
    </message>
    <message>
      <source>Text</source>
      <translation>文本</translation>
    </message>
    <message>
      <source>TextSize</source>
      <translation>字号</translation>
    </message>
    <message>
      <source>Undo</source>
      <translation>撤销</translation>
    </message>
    <message>
      <source>Zoomin</source>
      <translation>放大</translation>
    </message>
    <message>
      <source>Zoomout</source>
      <translation>缩小</translation>
    </message>
    <message>
      <source>arrow</source>
      <translation>箭头</translation>
    </message>
    <message>
      <source>cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>clear</source>
      <translation>清除</translation>
    </message>
    <message>
      <source>color</source>
      <translation>颜色</translation>
    </message>
    <message>
      <source>custom</source>
      <translation>自定义</translation>
    </message>
    <message>
      <source>ellipse</source>
      <translation>椭圆</translation>
    </message>
    <message>
      <source>fit</source>
      <translation>适应窗口</translation>
    </message>
    <message>
      <source>line</source>
      <translation>直线</translation>
    </message>
    <message>
      <source>mask</source>
      <translation>遮盖</translation>
    </message>
    <message>
      <source>ok</source>
      <translation>确定</translation>
    </message>
    <message>
      <source>rect</source>
      <translation>矩形</translation>
    </message>
    <message>
      <source>redo</source>
      <translation>重做</translation>
    </message>
    <message>
      <source>text</source>
      <translation>文本</translation>
    </message>
    <message>
      <source>undo</source>
      <translation>撤销</translation>
    </message>
    <message>
      <source>zoomin</source>
      <translation>放大</translation>
    </message>
    <message>
      <source>zoomout</source>
      <translation>缩小</translation>
    </message>
  </context>
  <context>
    <name>Dialog_ImageInfo</name>
    <message>
      <source>File</source>
      <translation>文件</translation>
    </message>
    <message>
      <source>Image</source>
      <translation>图像</translation>
    </message>
    <message>
      <source>Image information</source>
      <translation>图像信息</translation>
    </message>
    <message>
      <source>None</source>
      <translation>无</translation>
    </message>
    <message>
      <source>ok</source>
      <translation>确定</translation>
    </message>
  </context>
  <context>
    <name>Dialog_ImgProc_Adjust</name>
    <message>
      <source>Adjust</source>
      <translation>亮度/对比度/伽马</translation>
    </message>
    <message>
      <source>After</source>
      <translation>处理后</translation>
    </message>
    <message>
      <source>Apply to image</source>
      <translation>应用到图像</translation>
    </message>
    <message>
      <source>Before</source>
      <translation>处理前</translation>
    </message>
    <message>
      <source>Show preview</source>
      <translation>显示预览</translation>
    </message>
    <message>
      <source>cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>ok</source>
      <translation>确定</translation>
    </message>
    <message>
      <source>restore default</source>
      <translation>恢复默认</translation>
    </message>
  </context>
  <context>
    <name>Dialog_ImgProc_AutoCrop</name>
    <message>
      <source>Advanced parameters</source>
      <translation>高级参数</translation>
    </message>
    <message>
      <source>Anti background noise</source>
      <translation>背景抗噪</translation>
    </message>
    <message>
      <source>Auto Color</source>
      <translation>自动颜色</translation>
    </message>
    <message>
      <source>Auto correct skew</source>
      <translation>自动纠偏</translation>
    </message>
    <message>
      <source>Auto crop</source>
      <translation>自动裁剪</translation>
    </message>
    <message>
      <source>Concave polygon</source>
      <translation>凹多边形</translation>
    </message>
    <message>
      <source>Convex polygon</source>
      <translation>凸多边形</translation>
    </message>
    <message>
      <source>Default Color</source>
      <translation>默认颜色</translation>
    </message>
    <message>
      <source>Edge indent</source>
      <translation>边缘缩进</translation>
    </message>
    <message>
      <source>Fill black frame type</source>
      <translation>黑框填充方式</translation>
    </message>
    <message>
      <source>Image crop</source>
      <translation>图像裁剪</translation>
    </message>
    <message>
      <source>Threshold</source>
      <translation>阈值</translation>
    </message>
    <message>
      <source>cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>ok</source>
      <translation>确定</translation>
    </message>
    <message>
      <source>restore default</source>
      <translation>恢复默认</translation>
    </message>
  </context>
  <context>
    <name>Dialog_Input</name>
    <message>
      <source>Cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>Ok</source>
      <translation>确定</translation>
    </message>
    <message>
      <source>The content can not be empty</source>
      <translation>内容不能为空</translation>
    </message>
    <message>
      <source>configuration scheme name change</source>
      <translation>配置方案名称修改</translation>
    </message>
    <message>
      <source>tips</source>
      <translation>提示</translation>
    </message>
  </context>
  <context>
    <name>Dialog_InsertIndex</name>
    <message>
      <source>After current page</source>
      <translation>当前页之后</translation>
    </message>
    <message>
      <source>After last page</source>
      <translation>最后一页之后</translation>
    </message>
    <message>
      <source>Before current page</source>
      <translation>当前页之前</translation>
    </message>
    <message>
      <source>Before first page</source>
      <translation>第一页之前</translation>
    </message>
    <message>
      <source>Insert index selection</source>
      <translation>插入位置选择</translation>
    </message>
    <message>
      <source>Insert location</source>
      <translation>插入位置</translation>
    </message>
    <message>
      <source>cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>ok</source>
      <translation>确定</translation>
    </message>
  </context>
  <context>
    <name>Dialog_LogManager</name>
    <message>
      <source>All log files cleared.</source>
      <translation>所有日志文件已清除。</translation>
    </message>
    <message>
      <source>All log files will be cleared.
Continue to clear?</source>
      <translation>将清除所有日志文件。
是否继续清除？</translation>
    </message>
    <message>
      <source>Cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>Clear</source>
      <translation>清除</translation>
    </message>
    <message>
      <source>Dialog</source>
      <translation>日志管理</translation>
    </message>
    <message>
      <source>Directory...</source>
      <translation>目录...</translation>
    </message>
    <message>
      <source>Export...</source>
      <translation>导出...</translation>
    </message>
    <message>
      <source>File Type:</source>
      <translation>文件类型：</translation>
    </message>
    <message>
      <source>Information</source>
      <translation>信息</translation>
    </message>
    <message>
      <source>Log files export finished.</source>
      <translation>日志文件导出完成。</translation>
    </message>
    <message>
      <source>Please select file in the list.</source>
      <translation>请在列表中选择文件。</translation>
    </message>
    <message>
      <source>Question</source>
      <translation>询问</translation>
    </message>
    <message>
      <source>Select log file path</source>
      <translation>选择日志文件路径</translation>
    </message>
    <message>
      <source>The log files of %1 could not be exported to %2.</source>
      <translation>%1 的日志文件无法导出到 %2。</translation>
    </message>
    <message>
      <source>The log files of these modules could not all be deleted: %1</source>
      <translation>以下模块的日志文件未能全部删除：%1</translation>
    </message>
    <message>
      <source>Warning</source>
      <translation>警告</translation>
    </message>
  </context>
  <context>
    <name>Dialog_MoveTo</name>
    <message>
      <source>move to</source>
      <translation>移动到</translation>
    </message>
    <message>
      <source>target index: </source>
      <translation>目标位置：</translation>
    </message>
  </context>
  <context>
    <name>Dialog_MultiRotate</name>
    <message>
      <source>All even pages</source>
      <translation>所有偶数页</translation>
    </message>
    <message>
      <source>All odd pages</source>
      <translation>所有奇数页</translation>
    </message>
    <message>
      <source>All pages</source>
      <translation>所有页</translation>
    </message>
    <message>
      <source>Batch rotate</source>
      <translation>批量旋转</translation>
    </message>
    <message>
      <source>Cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>Current page</source>
      <translation>当前页</translation>
    </message>
    <message>
      <source>Note:
This operation will not rotate files that may include multiple pages.</source>
      <translation>注意：
此操作不会旋转可能包含多页的文件。</translation>
    </message>
    <message>
      <source>OK</source>
      <translation>确定</translation>
    </message>
    <message>
      <source>Pages</source>
      <translation>页面</translation>
    </message>
    <message>
      <source>Rotate</source>
      <translation>旋转</translation>
    </message>
    <message>
      <source>Rotate 180°</source>
      <translation>旋转180°</translation>
    </message>
    <message>
      <source>Rotate 90° to the left</source>
      <translation>向左旋转90°</translation>
    </message>
    <message>
      <source>Rotate 90° to the right</source>
      <translation>向右旋转90°</translation>
    </message>
    <message>
      <source>Selected page</source>
      <translation>选中的页</translation>
    </message>
  </context>
  <context>
    <name>Dialog_MultiRotateImageFile</name>
    <message>
      <source>%1 (page %2 of %3)</source>
      <translation>%1（第 %2 页，共 %3 页）</translation>
    </message>
    <message>
      <source>Batch rotate progress</source>
      <translation>批量旋转进度</translation>
    </message>
    <message>
      <source>Multi-stream rotation operation failed: </source>
      <translation>多页文件旋转失败：</translation>
    </message>
    <message>
      <source>Operation successful</source>
      <translation>操作成功</translation>
    </message>
    <message>
      <source>Stop batch rotate</source>
      <translation>停止批量旋转</translation>
    </message>
    <message>
      <source>Stopped: %1 of %2 pages done.</source>
      <translation>已停止：已完成 %2 页中的 %1 页。</translation>
    </message>
  </context>
  <context>
    <name>Dialog_OpenImageIndex</name>
    <message>
      <source>Open Page</source>
      <translation>打开页</translation>
    </message>
    <message>
      <source>cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>ok</source>
      <translation>确定</translation>
    </message>
    <message>
      <source>pageIndex:</source>
      <translation>页码：</translation>
    </message>
  </context>
  <context>
    <name>Dialog_PasswordChange</name>
    <message>
      <source>Cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>Change password</source>
      <translation>修改密码</translation>
    </message>
    <message>
      <source>Confirm new password:</source>
      <translation>确认新密码：</translation>
    </message>
    <message>
      <source>New password and confirm password are not matched.
Please make sure the two passwords are the same.</source>
      <translation>新密码与确认密码不一致。
请确保两次输入的密码相同。</translation>
    </message>
    <message>
      <source>New password:</source>
      <translation>新密码：</translation>
    </message>
    <message>
      <source>OK</source>
      <translation>确定</translation>
    </message>
    <message>
      <source>Old password incorrect.
Please try again.</source>
      <translation>旧密码错误。
请重试。</translation>
    </message>
    <message>
      <source>Old password:</source>
      <translation>旧密码：</translation>
    </message>
    <message>
      <source>Password only allowed to use numbers, English and special characters.</source>
      <translation>密码只能使用数字、英文字母和特殊字符。</translation>
    </message>
    <message>
      <source>Password only allowed to use numbers, English and special characters.
Password length should between 8-20 charactors.</source>
      <translation>密码只能使用数字、英文字母和特殊字符。
密码长度应为8-20个字符。</translation>
    </message>
    <message>
      <source>Retype new password</source>
      <translation>再次输入新密码</translation>
    </message>
    <message>
      <source>Show password</source>
      <translation>显示密码</translation>
    </message>
    <message>
      <source>Type new password</source>
      <translation>输入新密码</translation>
    </message>
    <message>
      <source>Type old password</source>
      <translation>输入旧密码</translation>
    </message>
    <message>
      <source>Warning</source>
      <translation>警告</translation>
    </message>
  </context>
  <context>
    <name>Dialog_SaveAs</name>
    <message>
      <source>Compression Option</source>
      <translation>压缩选项</translation>
    </message>
    <message>
      <source>Ocr type:</source>
      <translation>OCR类型：</translation>
    </message>
    <message>
      <source>Question</source>
      <translation>询问</translation>
    </message>
    <message>
      <source>Save</source>
      <translation>保存</translation>
    </message>
    <message>
      <source>Save As</source>
      <translation>另存为</translation>
    </message>
    <message>
      <source>The file already exists. Do you want to overwrite it?</source>
      <translation>文件已存在，是否覆盖？</translation>
    </message>
    <message>
      <source>Use subfolder based on current date</source>
      <translation>按当前日期使用子文件夹</translation>
    </message>
  </context>
  <context>
    <name>Dialog_SaveMessageBox</name>
    <message>
      <source>Dialog</source>
      <translation>询问</translation>
    </message>
    <message>
      <source>No</source>
      <translation>否</translation>
    </message>
    <message>
      <source>Yes</source>
      <translation>是</translation>
    </message>
    <message>
      <source>modified, save it?</source>
      <translation>图像已修改，是否保存？</translation>
    </message>
    <message>
      <source>save, do not remind again</source>
      <translation>保存，不再提醒</translation>
    </message>
  </context>
  <context>
    <name>Dialog_Split</name>
    <message>
      <source>%1 (page %2)</source>
      <translation>%1（第 %2 页）</translation>
    </message>
    <message>
      <source>%1 of %2 pages split.</source>
      <translation>已拆分 %2 页中的 %1 页。</translation>
    </message>
    <message>
      <source>Image Splitting Progress</source>
      <translation>图像拆分进度</translation>
    </message>
    <message>
      <source>Splitting failed: %1</source>
      <translation>拆分失败：%1</translation>
    </message>
    <message>
      <source>Stopped: %1 of %2 pages split.</source>
      <translation>已停止：已拆分 %2 页中的 %1 页。</translation>
    </message>
    <message>
      <source>These pages could not be split:</source>
      <translation>以下页面无法拆分：</translation>
    </message>
    <message>
      <source>stop</source>
      <translation>停止</translation>
    </message>
  </context>
  <context>
    <name>Dialog_WaitingOcr</name>
    <message>
      <source>Ocr in progress, please wait...</source>
      <translation>正在进行文字识别，请稍候...</translation>
    </message>
    <message>
      <source>Processing ocr...</source>
      <translation>正在进行文字识别...</translation>
    </message>
  </context>
  <context>
    <name>Dialog_WriteSettings</name>
    <message>
      <source>Best</source>
      <translation>最佳</translation>
    </message>
    <message>
      <source>Compression for black&amp;white picture</source>
      <translation>黑白图像压缩</translation>
    </message>
    <message>
      <source>Compression for color picture</source>
      <translation>彩色图像压缩</translation>
    </message>
    <message>
      <source>Compression ratio</source>
      <translation>压缩率</translation>
    </message>
    <message>
      <source>Lowest</source>
      <translation>最低</translation>
    </message>
    <message>
      <source>None</source>
      <translation>无</translation>
    </message>
    <message>
      <source>Quality</source>
      <translation>质量</translation>
    </message>
    <message>
      <source>Write Settings</source>
      <translation>写入设置</translation>
    </message>
  </context>
  <context>
    <name>Dialog_ftpUpload</name>
    <message>
      <source>(optional)For example: share</source>
      <translation>（可选）例如：share</translation>
    </message>
    <message>
      <source>Cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>Directory:</source>
      <translation>共享目录：</translation>
    </message>
    <message>
      <source>For example: 1.1.1.1</source>
      <translation>例如：1.1.1.1</translation>
    </message>
    <message>
      <source>Ftp upload</source>
      <translation>FTP上传</translation>
    </message>
    <message>
      <source>Host access successful!</source>
      <translation>主机访问成功！</translation>
    </message>
    <message>
      <source>Host inaccessible!</source>
      <translation>主机不可访问！</translation>
    </message>
    <message>
      <source>Host:</source>
      <translation>主机：</translation>
    </message>
    <message>
      <source>Network testing</source>
      <translation>网络测试</translation>
    </message>
    <message>
      <source>Password:</source>
      <translation>密码：</translation>
    </message>
    <message>
      <source>Port:</source>
      <translation>端口：</translation>
    </message>
    <message>
      <source>Prompt</source>
      <translation>提示</translation>
    </message>
    <message>
      <source>The target upload address cannot be empty.</source>
      <translation>目标上传地址不能为空。</translation>
    </message>
    <message>
      <source>Upload</source>
      <translation>上传</translation>
    </message>
    <message>
      <source>User:</source>
      <translation>用户：</translation>
    </message>
  </context>
  <context>
    <name>Dialog_ftpUploadProgress</name>
    <message>
      <source>Ftp upload progress</source>
      <translation>FTP上传进度</translation>
    </message>
  </context>
  <context>
    <name>Dialog_httpUpload</name>
    <message>
      <source>Cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>Host access successful!</source>
      <translation>主机访问成功！</translation>
    </message>
    <message>
      <source>Host inaccessible!</source>
      <translation>主机不可访问！</translation>
    </message>
    <message>
      <source>Host:</source>
      <translation>主机：</translation>
    </message>
    <message>
      <source>Http upload</source>
      <translation>Http上传</translation>
    </message>
    <message>
      <source>Network testing</source>
      <translation>网络测试</translation>
    </message>
    <message>
      <source>Path:</source>
      <translation>路径：</translation>
    </message>
    <message>
      <source>Port:</source>
      <translation>端口：</translation>
    </message>
    <message>
      <source>Prompt</source>
      <translation>提示</translation>
    </message>
    <message>
      <source>The target upload address cannot be empty.</source>
      <translation>目标上传地址不能为空。</translation>
    </message>
    <message>
      <source>Upload</source>
      <translation>上传</translation>
    </message>
  </context>
  <context>
    <name>Dialog_httpUploadProgress</name>
    <message>
      <source>Http upload progress</source>
      <translation>Http上传进度</translation>
    </message>
  </context>
  <context>
    <name>Dialog_sambaUpload</name>
    <message>
      <source>Cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>Directory:</source>
      <translation>共享目录：</translation>
    </message>
    <message>
      <source>For example: 1.1.1.1</source>
      <translation>例如：1.1.1.1</translation>
    </message>
    <message>
      <source>For example: samba or share/images</source>
      <translation>例如：samba 或 share/images</translation>
    </message>
    <message>
      <source>Host:</source>
      <translation>主机：</translation>
    </message>
    <message>
      <source>Password:</source>
      <translation>密码：</translation>
    </message>
    <message>
      <source>Prompt</source>
      <translation>提示</translation>
    </message>
    <message>
      <source>Samba upload</source>
      <translation>Samba上传</translation>
    </message>
    <message>
      <source>The shared directory cannot be empty.</source>
      <translation>共享目录不能为空。</translation>
    </message>
    <message>
      <source>The target upload address cannot be empty.</source>
      <translation>目标上传地址不能为空。</translation>
    </message>
    <message>
      <source>Upload</source>
      <translation>上传</translation>
    </message>
    <message>
      <source>User:</source>
      <translation>用户：</translation>
    </message>
  </context>
  <context>
    <name>Dialog_sambaUploadProgress</name>
    <message>
      <source>Samba upload progress</source>
      <translation>Samba上传进度</translation>
    </message>
  </context>
  <context>
    <name>GraphicsScene</name>
    <message>
      <source>SongTi</source>
      <translation>宋体</translation>
    </message>
  </context>
  <context>
    <name>LumoProgressDialog</name>
    <message>
      <source>tip</source>
      <translation>提示</translation>
    </message>
  </context>
  <context>
    <name>LumoThumbnail</name>
    <message>
      <source>Question</source>
      <translation>询问</translation>
    </message>
    <message>
      <source>Some files have been loaded, do you want to move them to the insert position?</source>
      <translation>部分文件已加载，是否将其移动到插入位置？</translation>
    </message>
    <message>
      <source>Some images of the file have been loaded, do you want to move them to the insert position?</source>
      <translation>该文件的部分图像已加载，是否将其移动到插入位置？</translation>
    </message>
    <message>
      <source>The File have been loaded, do you want to move it to the insert position?</source>
      <translation>该文件已加载，是否将其移动到插入位置？</translation>
    </message>
    <message>
      <source>The File have been loaded.</source>
      <translation>该文件已加载。</translation>
    </message>
    <message>
      <source>Tips</source>
      <translation>提示</translation>
    </message>
    <message>
      <source>Unsupported file format</source>
      <translation>不支持的文件格式</translation>
    </message>
  </context>
  <context>
    <name>QFileDialog</name>
    <message>
      <source>&amp;Open</source>
      <translation>打开(&amp;O)</translation>
    </message>
    <message>
      <source>&amp;Save</source>
      <translation>保存(&amp;S)</translation>
    </message>
  </context>
  <context>
    <name>UploadProgressDialog</name>
    <message>
      <source>All files uploaded successfully!

Total: %1 files</source>
      <translation>所有文件上传成功！

总计：%1 个文件</translation>
    </message>
    <message>
      <source>Stop</source>
      <translation>停止</translation>
    </message>
    <message>
      <source>Upload Result</source>
      <translation>上传结果</translation>
    </message>
    <message>
      <source>Upload failed

Reason: %1
Processed: %2 files
Success: %3
Failed: %4</source>
      <translation>上传失败

原因：%1
已处理：%2 个文件
成功：%3
失败：%4</translation>
    </message>
    <message>
      <source>Upload was terminated

Total: %1
Success: %2
Failed: %3</source>
      <translation>上传已终止

总计：%1
成功：%2
失败：%3</translation>
    </message>
  </context>
  <context>
    <name>Widget_Imgproc_Base</name>
    <message>
      <source>Brightness</source>
      <translation>亮度</translation>
    </message>
    <message>
      <source>Contrast</source>
      <translation>对比度</translation>
    </message>
    <message>
      <source>Form</source>
      <translation>图像处理</translation>
    </message>
    <message>
      <source>Gamma correction</source>
      <translation>伽马校正</translation>
    </message>
  </context>
  <context>
    <name>Widget_Imgproc_SideBar</name>
    <message>
      <source>Brightness</source>
      <translation>亮度</translation>
    </message>
    <message>
      <source>Cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>Contrast</source>
      <translation>对比度</translation>
    </message>
    <message>
      <source>Enhance Text</source>
      <translation>文字增强</translation>
    </message>
    <message>
      <source>Form</source>
      <translation>图像处理</translation>
    </message>
    <message>
      <source>Gamma correction</source>
      <translation>伽马校正</translation>
    </message>
    <message>
      <source>Ok</source>
      <translation>确定</translation>
    </message>
    <message>
      <source>Restore defaults</source>
      <translation>恢复默认</translation>
    </message>
  </context>
</TS>
