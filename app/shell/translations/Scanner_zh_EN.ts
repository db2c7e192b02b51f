<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
  <context>
    <name>MainWindow</name>
    <message>
      <source>The scan was not started.</source>
      <translation>The scan was not started.</translation>
    </message>
    <message>
      <source>act_open</source>
      <translation>Open...</translation>
    </message>
    <message>
      <source>act_insert</source>
      <translation>Insert local file...</translation>
    </message>
    <message>
      <source>act_save</source>
      <translation>Save</translation>
    </message>
    <message>
      <source>act_saveAs</source>
      <translation>Save as...</translation>
    </message>
    <message>
      <source>act_Export</source>
      <translation>Export...</translation>
    </message>
    <message>
      <source>act_closeFile</source>
      <translation>Close selected item</translation>
    </message>
    <message>
      <source>act_closeAll</source>
      <translation>Close all items</translation>
    </message>
    <message>
      <source>act_deleteFile</source>
      <translation>Delete selected item</translation>
    </message>
    <message>
      <source>act_imageInfo</source>
      <translation>Image information...</translation>
    </message>
    <message>
      <source>act_exit</source>
      <translation>Exit</translation>
    </message>
    <message>
      <source>act_ftpUpload</source>
      <translation>Ftp upload</translation>
    </message>
    <message>
      <source>act_httpUpload</source>
      <translation>Http upload</translation>
    </message>
    <message>
      <source>act_sambaUpload</source>
      <translation>Samba upload</translation>
    </message>
    <message>
      <source>act_autoSave</source>
      <translation>Auto save</translation>
    </message>
    <message>
      <source>act_selectDevice</source>
      <translation>Select device source...</translation>
    </message>
    <message>
      <source>act_scannerSettings</source>
      <translation>Scan settings</translation>
    </message>
    <message>
      <source>act_acquire</source>
      <translation>Scan</translation>
    </message>
    <message>
      <source>reacquire</source>
      <translation>Rescan</translation>
    </message>
    <message>
      <source>act_acquireSingle</source>
      <translation>Scan single page</translation>
    </message>
    <message>
      <source>act_acquireInto</source>
      <translation>Scan to...</translation>
    </message>
    <message>
      <source>act_acquireIntoLocal</source>
      <translation>Quickly scan to location</translation>
    </message>
    <message>
      <source>act_insertFromScanner</source>
      <translation>Insert from scan...</translation>
    </message>
    <message>
      <source>act_fullscreen</source>
      <translation>Fullscreen display</translation>
    </message>
    <message>
      <source>act_fitWindowSize</source>
      <translation>Fit view box size</translation>
    </message>
    <message>
      <source>act_fitWindowWidth</source>
      <translation>Fit view box width</translation>
    </message>
    <message>
      <source>act_realSize</source>
      <translation>Real size</translation>
    </message>
    <message>
      <source>act_zoomIn</source>
      <translation>Zoom in</translation>
    </message>
    <message>
      <source>act_zoomOut</source>
      <translation>Zoom out</translation>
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
      <translation>Custom layout</translation>
    </message>
    <message>
      <source>act_toolBar</source>
      <translation>ToolBar</translation>
    </message>
    <message>
      <source>act_statusBar</source>
      <translation>Status bar</translation>
    </message>
    <message>
      <source>act_thumbnailBar</source>
      <translation>Thumbnail bar</translation>
    </message>
    <message>
      <source>act_colorInfo</source>
      <translation>Color information</translation>
    </message>
    <message>
      <source>act_previous</source>
      <translation>Previous</translation>
    </message>
    <message>
      <source>act_next</source>
      <translation>Next</translation>
    </message>
    <message>
      <source>act_first</source>
      <translation>First</translation>
    </message>
    <message>
      <source>act_last</source>
      <translation>Last</translation>
    </message>
    <message>
      <source>act_openPageNum</source>
      <translation>Jump to...</translation>
    </message>
    <message>
      <source>act_sortPages</source>
      <translation>Book sorting</translation>
    </message>
    <message>
      <source>act_adjust</source>
      <translation>Brightness/Contrast/Gamma...</translation>
    </message>
    <message>
      <source>act_90Left</source>
      <translation>Rotate 90 degrees left</translation>
    </message>
    <message>
      <source>act_90Right</source>
      <translation>Rotate 90 degrees right</translation>
    </message>
    <message>
      <source>act_180</source>
      <translation>Rotate 180 degrees</translation>
    </message>
    <message>
      <source>act_multiRotate</source>
      <translation>Rotate multiple pages...</translation>
    </message>
    <message>
      <source>act_autoRotateSelected</source>
      <translation>Auto-rotate selected items</translation>
    </message>
    <message>
      <source>act_autoRotateAll</source>
      <translation>Automatically rotate all items</translation>
    </message>
    <message>
      <source>act_autoCrop</source>
      <translation>Crop/ Deskew/ Remove black frame...</translation>
    </message>
    <message>
      <source>act_imageEdit</source>
      <translation>Image edit...</translation>
    </message>
    <message>
      <source>act_discardBlank</source>
      <translation>Automatically delete blank pages</translation>
    </message>
    <message>
      <source>act_splitImage_h</source>
      <translation>Split horizontal</translation>
    </message>
    <message>
      <source>act_splitImage</source>
      <translation>Split vertical</translation>
    </message>
    <message>
      <source>act_signIn</source>
      <translation>Login...</translation>
    </message>
    <message>
      <source>act_passwordChange</source>
      <translation>Change password...</translation>
    </message>
    <message>
      <source>act_signOut</source>
      <translation>Logout</translation>
    </message>
    <message>
      <source>act_log</source>
      <translation>Log management...</translation>
    </message>
    <message>
      <source>act_device_log</source>
      <translation>Export device log...</translation>
    </message>
    <message>
      <source>act_driver_log</source>
      <translation>Export drive log...</translation>
    </message>
    <message>
      <source>act_clrCache</source>
      <translation>Cache settings...</translation>
    </message>
    <message>
      <source>act_clearRoller</source>
      <translation>Clear roller count</translation>
    </message>
    <message>
      <source>act_feedback</source>
      <translation>Opinions and feedback...</translation>
    </message>
    <message>
      <source>act_help</source>
      <translation>Help</translation>
    </message>
    <message>
      <source>act_about</source>
      <translation>About...</translation>
    </message>
    <message>
      <source>auto save</source>
      <translation>Auto save</translation>
    </message>
    <message>
      <source>when switching pictures, save the edited pictures directly without reminding</source>
      <translation>Do not show prompt and save the edited images directly when switching images.</translation>
    </message>
    <message>
      <source>menu_file</source>
      <translation>File</translation>
    </message>
    <message>
      <source>menu_scan</source>
      <translation>Scan</translation>
    </message>
    <message>
      <source>menu_view</source>
      <translation>View</translation>
    </message>
    <message>
      <source>menu_Auto_Image_Size</source>
      <translation>Automatic image size</translation>
    </message>
    <message>
      <source>menu_page</source>
      <translation>Page</translation>
    </message>
    <message>
      <source>menu_image</source>
      <translation>Image</translation>
    </message>
    <message>
      <source>menuRotate</source>
      <translation>Rotate</translation>
    </message>
    <message>
      <source>menu_user</source>
      <translation>User</translation>
    </message>
    <message>
      <source>menu_info</source>
      <translation>Information</translation>
    </message>
    <message>
      <source>menu_language</source>
      <translation>Language</translation>
    </message>
    <message>
      <source>toolBar</source>
      <translation>Toolbar</translation>
    </message>
    <message>
      <source>Question</source>
      <translation>Ask</translation>
    </message>
    <message>
      <source>modified, save it?</source>
      <translation>Image modified, save changes?</translation>
    </message>
    <message>
      <source>tips</source>
      <translation>prompt</translation>
    </message>
    <message>
      <source>The language switch is successful and takes effect the next time the software is started!</source>
      <translation>Language switch has been successful and will take effect after the software restarts.</translation>
    </message>
    <message>
      <source>about %1</source>
      <translation>About %1</translation>
    </message>
    <message>
      <source>&lt;p&gt;DriverVer: %1&lt;/p&gt;</source>
      <translation>&lt;p&gt;Version: %1&lt;/p&gt;</translation>
    </message>
    <message>
      <source>&lt;p&gt;Vendor: %1&lt;/p&gt;</source>
      <translation>&lt;p&gt;Manufacturer: %1&lt;/p&gt;</translation>
    </message>
    <message>
      <source>&lt;p&gt;Company address: %1&lt;/p&gt;</source>
      <translation>&lt;p&gt;Address: %1&lt;/p&gt;</translation>
    </message>
    <message>
      <source>&lt;p&gt;Company telephone: %1&lt;/p&gt;</source>
      <translation>&lt;p&gt;Phone Number: %1&lt;/p&gt;</translation>
    </message>
    <message>
      <source>&lt;p&gt;Company website: &lt;a href="%1"&gt;%1&lt;/a&gt;&lt;/p&gt;</source>
      <translation>&lt;p&gt;Website: &lt;a href="%1"&gt;%1&lt;/a&gt;&lt;/p&gt;</translation>
    </message>
    <message>
      <source>&lt;p&gt;Copyright: %1&lt;/p&gt;</source>
      <translation>&lt;p&gt;Copyright: %1&lt;/p&gt;</translation>
    </message>
    <message>
      <source>&lt;p&gt;Company GPS: &lt;a href="%1"&gt;%2&lt;/a&gt;&lt;/p&gt;</source>
      <translation>&lt;p&gt;Company Location: &lt;a href="%1"&gt;%2&lt;/a&gt;&lt;/p&gt;</translation>
    </message>
    <message>
      <source>Baidu map access</source>
      <translation>Map</translation>
    </message>
    <message>
      <source>Error</source>
      <translation>Error</translation>
    </message>
    <message>
      <source>Document missing! It would be deleted or renamed.</source>
      <translation>File lost! File may be deleted or renamed.</translation>
    </message>
    <message>
      <source>Move To...</source>
      <translation>Move to...</translation>
    </message>
    <message>
      <source>Insert files</source>
      <translation>Insert file</translation>
    </message>
    <message>
      <source>Grid</source>
      <translation>Multi-column display</translation>
    </message>
    <message>
      <source>Not supported</source>
      <translation>Not supported</translation>
    </message>
    <message>
      <source>%1 page(s) could not be saved to the cache.</source>
      <translation>%1 page(s) could not be saved to the cache.</translation>
    </message>
    <message>
      <source>%1 page(s) from the scanner could not be read and are missing.</source>
      <translation>%1 page(s) from the scanner could not be read and are missing.</translation>
    </message>
    <message>
      <source>The scan stopped on a device fault (condition %1).</source>
      <translation>The scan stopped on a device fault (condition %1).</translation>
    </message>
    <message>
      <source>%1 page(s) could not be written into the folder.</source>
      <translation>%1 page(s) could not be written into the folder.</translation>
    </message>
    <message>
      <source>A scanned page could not be saved to the cache: %1 (%2)</source>
      <translation>A scanned page could not be saved to the cache: %1 (%2)</translation>
    </message>
    <message>
      <source>A scanned page could not be written into the folder: %1 (%2)</source>
      <translation>A scanned page could not be written into the folder: %1 (%2)</translation>
    </message>
    <message>
      <source>Accessed date/time</source>
      <translation>Accessed date/time</translation>
    </message>
    <message>
      <source>Already exist images in image list.
Do you want to clear?</source>
      <translation>The image list holds images already.
Do you want to clear it?</translation>
    </message>
    <message>
      <source>Are you sure to close?</source>
      <translation>Are you sure you want to close?</translation>
    </message>
    <message>
      <source>Are you sure to delete selected file?</source>
      <translation>Are you sure you want to delete the selected file?</translation>
    </message>
    <message>
      <source>Automatically save the edited the edited iamge when switching pictures. To cancel, uncheck the menu item: image-&gt; automatically save</source>
      <translation>Edited images are saved automatically when switching images. To stop this, uncheck the menu item Image -&gt; Auto save</translation>
    </message>
    <message>
      <source>Clear, then start scan</source>
      <translation>Clear, then start scanning</translation>
    </message>
    <message>
      <source>Color</source>
      <translation>Color</translation>
    </message>
    <message>
      <source>Color model</source>
      <translation>Colour mode</translation>
    </message>
    <message>
      <source>Creation date/time</source>
      <translation>Creation date/time</translation>
    </message>
    <message>
      <source>DPI</source>
      <translation>DPI</translation>
    </message>
    <message>
      <source>Detected that the cache directory disk space is less than 500MB, scanning failed to start, please clear the disk space and retry.</source>
      <translation>The disk of the cache folder has less than 500 MB free: the scan cannot start. Please free disk space and try again.</translation>
    </message>
    <message>
      <source>Device %1 is open</source>
      <translation>Device %1 is open</translation>
    </message>
    <message>
      <source>Device is Running!
Please finish scanning first.</source>
      <translation>The device is running!
Please finish scanning first.</translation>
    </message>
    <message>
      <source>Device is offline</source>
      <translation>Device is offline</translation>
    </message>
    <message>
      <source>Do NOT clear, then start scan</source>
      <translation>Do not clear, start scanning</translation>
    </message>
    <message>
      <source>Due to insufficient disk space in the cache directory, this scan was forced to stop. Please clean up the disk space and try again.</source>
      <translation>Due to insufficient disk space in the cache directory, this scan was forced to stop. Please clean up the disk space and try again.</translation>
    </message>
    <message>
      <source>Failed</source>
      <translation>Failed</translation>
    </message>
    <message>
      <source>Failed to load dynamic library</source>
      <translation>Failed to load dynamic library</translation>
    </message>
    <message>
      <source>File data error</source>
      <translation>File data error</translation>
    </message>
    <message>
      <source>File does not exist</source>
      <translation>File does not exist</translation>
    </message>
    <message>
      <source>File name</source>
      <translation>File name</translation>
    </message>
    <message>
      <source>File path</source>
      <translation>File path</translation>
    </message>
    <message>
      <source>File size</source>
      <translation>File size</translation>
    </message>
    <message>
      <source>Format</source>
      <translation>Format</translation>
    </message>
    <message>
      <source>Frame</source>
      <translation>Frame</translation>
    </message>
    <message>
      <source>Gray</source>
      <translation>Gray</translation>
    </message>
    <message>
      <source>Height</source>
      <translation>Height</translation>
    </message>
    <message>
      <source>Image format processing error</source>
      <translation>Image format processing error</translation>
    </message>
    <message>
      <source>Image processing failed</source>
      <translation>Image processing failed</translation>
    </message>
    <message>
      <source>Insert images</source>
      <translation>Insert images</translation>
    </message>
    <message>
      <source>Insufficient access rights</source>
      <translation>Insufficient file access permissions</translation>
    </message>
    <message>
      <source>Modified date/time</source>
      <translation>Modified date/time</translation>
    </message>
    <message>
      <source>Mono</source>
      <translation>Mono</translation>
    </message>
    <message>
      <source>None</source>
      <translation>None</translation>
    </message>
    <message>
      <source>Ocr failed</source>
      <translation>OCR failed</translation>
    </message>
    <message>
      <source>Ocr init failed</source>
      <translation>OCR initialization error</translation>
    </message>
    <message>
      <source>Open failed</source>
      <translation>Open failed</translation>
    </message>
    <message>
      <source>Open images</source>
      <translation>Open images</translation>
    </message>
    <message>
      <source>Out of memory</source>
      <translation>Insufficient memory</translation>
    </message>
    <message>
      <source>Please go to 'Menu Bar -&gt;Scan' to select a device</source>
      <translation>Please go to 'Menu bar -&gt; Scan' to select a device</translation>
    </message>
    <message>
      <source>No scanner of the installed sources is attached</source>
      <translation>No scanner of the installed sources is attached</translation>
    </message>
    <message>
      <source>Please select at least one picture before export</source>
      <translation>Please select at least one image before exporting</translation>
    </message>
    <message>
      <source>Print size</source>
      <translation>Print size</translation>
    </message>
    <message>
      <source>Prompt</source>
      <translation>Prompt</translation>
    </message>
    <message>
      <source>Roller scanned count has been set to 0.</source>
      <translation>The roller count has been set to 0.</translation>
    </message>
    <message>
      <source>Roller scanned count reset failed.</source>
      <translation>Resetting the roller count failed.</translation>
    </message>
    <message>
      <source>Sure to sign out administrator account?</source>
      <translation>Sign out of the administrator account?</translation>
    </message>
    <message>
      <source>TervanaScan</source>
      <translation>TervanaScan</translation>
    </message>
    <message>
      <source>Text recognition could not be started; the files stay as scanned.</source>
      <translation>Text recognition could not be started; the files stay as scanned.</translation>
    </message>
    <message>
      <source>Text recognition failed for %1; kept as %2</source>
      <translation>Text recognition failed for %1; kept as %2</translation>
    </message>
    <message>
      <source>Text recognition failed; these files were kept as TIFF images:</source>
      <translation>Text recognition failed; these files were kept as TIFF images:</translation>
    </message>
    <message>
      <source>The device does not support this operation</source>
      <translation>The device does not support this operation</translation>
    </message>
    <message>
      <source>The new password could not be saved; the old one stays.</source>
      <translation>The new password could not be saved; the old one stays.</translation>
    </message>
    <message>
      <source>The scan could not be started (error 0x%1).</source>
      <translation>The scan could not be started (error 0x%1).</translation>
    </message>
    <message>
      <source>The scan could not be started: %1.</source>
      <translation>The scan could not be started: %1.</translation>
    </message>
    <message>
      <source>No scanner is attached, so nothing was scanned. Connect the scanner, switch it on, then choose it in %1 &gt; %2.</source>
      <translation>No scanner is attached, so nothing was scanned. Connect the scanner, switch it on, then choose it in %1 &gt; %2.</translation>
    </message>
    <message>
      <source>The chosen source could not be opened: its scanner may not be attached or switched on.</source>
      <translation>The chosen source could not be opened: its scanner may not be attached or switched on.</translation>
    </message>
    <message>
      <source>the feeder is empty</source>
      <translation>the feeder is empty</translation>
    </message>
    <message>
      <source>the paper jammed</source>
      <translation>the paper jammed</translation>
    </message>
    <message>
      <source>a double feed was detected</source>
      <translation>a double feed was detected</translation>
    </message>
    <message>
      <source>a folded corner was detected</source>
      <translation>a folded corner was detected</translation>
    </message>
    <message>
      <source>the scanner is in use by another program</source>
      <translation>the scanner is in use by another program</translation>
    </message>
    <message>
      <source>access to the scanner was denied</source>
      <translation>access to the scanner was denied</translation>
    </message>
    <message>
      <source>there is not enough memory</source>
      <translation>there is not enough memory</translation>
    </message>
    <message>
      <source>There are pictures that have not been saved.
Are you sure to close all images?</source>
      <translation>Some images have not been saved.
Are you sure you want to close all images?</translation>
    </message>
    <message>
      <source>There are pictures that have not been saved.
Are you sure to close this image?</source>
      <translation>Some images have not been saved.
Are you sure you want to close this image?</translation>
    </message>
    <message>
      <source>There are pictures that have not been saved.
Are you sure to close?</source>
      <translation>Some images have not been saved.
Are you sure you want to close?</translation>
    </message>
    <message>
      <source>This action cannot be undone. Please confirm whether you wish to proceed?</source>
      <translation>This action cannot be undone. Do you want to proceed?</translation>
    </message>
    <message>
      <source>This scan is complete. Do you want to continue scanning?</source>
      <translation>This scan is complete. Do you want to continue scanning?</translation>
    </message>
    <message>
      <source>Warning</source>
      <translation>Warning</translation>
    </message>
    <message>
      <source>When deleting a selected item, the entire file will be deleted. Do you want to continue?</source>
      <translation>Deleting the selected item deletes the whole file. Do you want to continue?</translation>
    </message>
    <message>
      <source>Width</source>
      <translation>Width</translation>
    </message>
    <message>
      <source>aquireinto folder limit:%1</source>
      <translation>No access to the batch scanning folder: %1</translation>
    </message>
    <message>
      <source>are you sure to clear the roller count?</source>
      <translation>Are you sure you want to clear the roller count?</translation>
    </message>
    <message>
      <source>binary</source>
      <translation>Black and white</translation>
    </message>
    <message>
      <source>cache path folder limit:%1</source>
      <translation>No access to the cache folder: %1</translation>
    </message>
    <message>
      <source>cancel</source>
      <translation>Cancel</translation>
    </message>
    <message>
      <source>cancel auto save</source>
      <translation>Auto save off</translation>
    </message>
    <message>
      <source>colorInfo disenabled</source>
      <translation>Colour information off</translation>
    </message>
    <message>
      <source>colorInfo enabled</source>
      <translation>Colour information on</translation>
    </message>
    <message>
      <source>confirm operation</source>
      <translation>Confirm operation</translation>
    </message>
    <message>
      <source>default scheme</source>
      <translation>Default scheme</translation>
    </message>
    <message>
      <source>depth</source>
      <translation>Bit depth</translation>
    </message>
    <message>
      <source>enabling automatic saving</source>
      <translation>Auto save on</translation>
    </message>
    <message>
      <source>error</source>
      <translation>Error</translation>
    </message>
    <message>
      <source>find savePath in thumbnail</source>
      <translation>The save path is among the thumbnails</translation>
    </message>
    <message>
      <source>gray</source>
      <translation>Gray</translation>
    </message>
    <message>
      <source>rgb</source>
      <translation>Colour</translation>
    </message>
    <message>
      <source>save image doc failed: </source>
      <translation>Saving the image file failed: </translation>
    </message>
    <message>
      <source>save succeed</source>
      <translation>Saved</translation>
    </message>
    <message>
      <source>statusBar displayed</source>
      <translation>Status bar shown</translation>
    </message>
    <message>
      <source>statusBar hidden</source>
      <translation>Status bar hidden</translation>
    </message>
    <message>
      <source>thumbnailBar enabled</source>
      <translation>Thumbnail bar shown</translation>
    </message>
    <message>
      <source>thumbnailBar hidden</source>
      <translation>Thumbnail bar hidden</translation>
    </message>
    <message>
      <source>toolBar displayed</source>
      <translation>Tool bar shown</translation>
    </message>
    <message>
      <source>toolBar hidden</source>
      <translation>Tool bar hidden</translation>
    </message>
    <message>
      <source>the scanner reported a failure without naming it</source>
      <translation>the scanner reported a failure without naming it</translation>
    </message>
    <message>
      <source>the scanner is no longer connected</source>
      <translation>the scanner is no longer connected</translation>
    </message>
    <message>
      <source>the connection to the scanner failed</source>
      <translation>the connection to the scanner failed</translation>
    </message>
    <message>
      <source>a setting is outside the range the scanner takes</source>
      <translation>a setting is outside the range the scanner takes</translation>
    </message>
    <message>
      <source>the scanner does not support this</source>
      <translation>the scanner does not support this</translation>
    </message>
    <message>
      <source>a setting has a value the scanner does not take</source>
      <translation>a setting has a value the scanner does not take</translation>
    </message>
    <message>
      <source>the scanner was not ready for this step</source>
      <translation>the scanner was not ready for this step</translation>
    </message>
    <message>
      <source>the file already exists</source>
      <translation>the file already exists</translation>
    </message>
    <message>
      <source>a file could not be opened</source>
      <translation>a file could not be opened</translation>
    </message>
    <message>
      <source>a file could not be written</source>
      <translation>a file could not be written</translation>
    </message>
    <message>
      <source>the scanner cover is open</source>
      <translation>the scanner cover is open</translation>
    </message>
    <message>
      <source>the scanner could not focus</source>
      <translation>the scanner could not focus</translation>
    </message>
    <message>
      <source>the document is too light</source>
      <translation>the document is too light</translation>
    </message>
    <message>
      <source>the document is too dark</source>
      <translation>the document is too dark</translation>
    </message>
    <message>
      <source>the scan was cancelled</source>
      <translation>the scan was cancelled</translation>
    </message>
    <message>
      <source>the scanner is busy</source>
      <translation>the scanner is busy</translation>
    </message>
    <message>
      <source>the scanner has no more images</source>
      <translation>the scanner has no more images</translation>
    </message>
    <message>
      <source>the scanner is not open</source>
      <translation>the scanner is not open</translation>
    </message>
    <message>
      <source>the scan has not started</source>
      <translation>the scan has not started</translation>
    </message>
    <message>
      <source>the scanner did not answer in time</source>
      <translation>the scanner did not answer in time</translation>
    </message>
    <message>
      <source>a file could not be created</source>
      <translation>a file could not be created</translation>
    </message>
    <message>
      <source>the data from the scanner was damaged</source>
      <translation>the data from the scanner was damaged</translation>
    </message>
    <message>
      <source>the driver's language pack is missing</source>
      <translation>the driver's language pack is missing</translation>
    </message>
    <message>
      <source>the image processing failed</source>
      <translation>the image processing failed</translation>
    </message>
    <message>
      <source>the image correction failed</source>
      <translation>the image correction failed</translation>
    </message>
    <message>
      <source>the images came in the wrong order</source>
      <translation>the images came in the wrong order</translation>
    </message>
    <message>
      <source>the driver is not ready</source>
      <translation>the driver is not ready</translation>
    </message>
    <message>
      <source>a sheet moved while it was scanned</source>
      <translation>a sheet moved while it was scanned</translation>
    </message>
    <message>
      <source>the USB connection could not be set up</source>
      <translation>the USB connection could not be set up</translation>
    </message>
    <message>
      <source>the scanner is asleep; wake it up</source>
      <translation>the scanner is asleep; wake it up</translation>
    </message>
    <message>
      <source>the scanner is in counting mode</source>
      <translation>the scanner is in counting mode</translation>
    </message>
    <message>
      <source>the scan was stopped on the scanner</source>
      <translation>the scan was stopped on the scanner</translation>
    </message>
    <message>
      <source>a staple was detected</source>
      <translation>a staple was detected</translation>
    </message>
    <message>
      <source>a sheet went in skewed</source>
      <translation>a sheet went in skewed</translation>
    </message>
    <message>
      <source>a sheet does not have the set size</source>
      <translation>a sheet does not have the set size</translation>
    </message>
    <message>
      <source>the scanner delivered no image</source>
      <translation>the scanner delivered no image</translation>
    </message>
    <message>
      <source>the scanner reported a scanning fault</source>
      <translation>the scanner reported a scanning fault</translation>
    </message>
    <message>
      <source>the computer could not take the images in time</source>
      <translation>the computer could not take the images in time</translation>
    </message>
    <message>
      <source>the scanner is calibrating itself</source>
      <translation>the scanner is calibrating itself</translation>
    </message>
    <message>
      <source>a hole was detected in a sheet</source>
      <translation>a hole was detected in a sheet</translation>
    </message>
    <message>
      <source>the scanner is still starting up</source>
      <translation>the scanner is still starting up</translation>
    </message>
    <message>
      <source>the scanner is in an unknown state</source>
      <translation>the scanner is in an unknown state</translation>
    </message>
    <message>
      <source>the scanner's glass is dirty; clean it</source>
      <translation>the scanner's glass is dirty; clean it</translation>
    </message>
    <message>
      <source>the scanner's firmware information is wrong</source>
      <translation>the scanner's firmware information is wrong</translation>
    </message>
    <message>
      <source>the scanner's motor is too hot; let it cool</source>
      <translation>the scanner's motor is too hot; let it cool</translation>
    </message>
    <message>
      <source>the scanner's calibration data is missing</source>
      <translation>the scanner's calibration data is missing</translation>
    </message>
    <message>
      <source>the number of images does not match the sheets fed</source>
      <translation>the number of images does not match the sheets fed</translation>
    </message>
    <message>
      <source>The scan stopped: %1.</source>
      <translation>The scan stopped: %1.</translation>
    </message>
    <message>
      <source>Device %1 is no longer connected</source>
      <translation>Device %1 is no longer connected</translation>
    </message>
    <message>
      <source>%1 scanned file(s) of an interrupted text recognition were kept as TIFF images beside their documents.</source>
      <translation>%1 scanned file(s) of an interrupted text recognition were kept as TIFF images beside their documents.</translation>
    </message>
    <message>
      <source>Text recognition lacks the language data %1 in %2 (Debian packages: %3).</source>
      <translation>Text recognition lacks the language data %1 in %2 (Debian packages: %3).</translation>
    </message>
  </context>
  <context>
    <name>Widget_StatusBar</name>
    <message>
      <source>page</source>
      <translation>Page</translation>
    </message>
    <message>
      <source>size</source>
      <translation>Resolution</translation>
    </message>
    <message>
      <source>mousePos</source>
      <translation>Coordinates</translation>
    </message>
    <message>
      <source>zoom</source>
      <translation>Zoom</translation>
    </message>
    <message>
      <source>0*0*0</source>
      <translation>0×0×0</translation>
    </message>
  </context>
  <context>
    <name>LumoProgressDialog</name>
    <message>
      <source>tip</source>
      <translation>Prompt</translation>
    </message>
  </context>
  <context>
    <name>Dialog_ExportImageFile</name>
    <message>
      <source>Dialog</source>
      <translation>Export progress</translation>
    </message>
    <message>
      <source>stop</source>
      <translation>Stop exporting</translation>
    </message>
    <message>
      <source>export succeed</source>
      <translation>Export completed</translation>
    </message>
    <message>
      <source>export failed: </source>
      <translation>Export failed: </translation>
    </message>
    <message>
      <source>export stopped: %1 of %2 pages written</source>
      <translation>Export stopped: %1 of %2 pages written</translation>
    </message>
  </context>
  <context>
    <name>Dialog_Export</name>
    <message>
      <source>Export</source>
      <translation>Export</translation>
    </message>
    <message>
      <source>Page Range</source>
      <translation>Page range</translation>
    </message>
    <message>
      <source>Nominate Pages(example:1,3,6 or 3-6)</source>
      <translation>Specific page number (For example:1,3,6 or 3-6)</translation>
    </message>
    <message>
      <source>Chosen Pages</source>
      <translation>Selected pages</translation>
    </message>
    <message>
      <source>All Pages</source>
      <translation>All pages</translation>
    </message>
    <message>
      <source>Page:</source>
      <translation>Page number:</translation>
    </message>
    <message>
      <source>Ocr type:</source>
      <translation>OCR type:</translation>
    </message>
    <message>
      <source>Compression Option</source>
      <translation>Compression options</translation>
    </message>
    <message>
      <source>Input is not valid.
Page range will be 'Chosen Pages'.</source>
      <translation>Input invalid.
The page range will be “selected pages”</translation>
    </message>
    <message>
      <source>Question</source>
      <translation>Ask</translation>
    </message>
    <message>
      <source>Save as multipages (TIFF/PDF/OFD/GIF)</source>
      <translation>Save as multipages (TIFF/PDF/OFD/GIF)</translation>
    </message>
    <message>
      <source>The file already exists. Do you want to overwrite it?</source>
      <translation>The file already exists. Do you want to overwrite it?</translation>
    </message>
    <message>
      <source>find savePath in thumbnail</source>
      <translation>The save path is among the thumbnails</translation>
    </message>
    <message>
      <source>tips</source>
      <translation>Prompt</translation>
    </message>
  </context>
  <context>
    <name>Dialog_SaveAs</name>
    <message>
      <source>Save As</source>
      <translation>Save as</translation>
    </message>
    <message>
      <source>Save</source>
      <translation>Save</translation>
    </message>
    <message>
      <source>Compression Option</source>
      <translation>Compression options</translation>
    </message>
    <message>
      <source>Use subfolder based on current date</source>
      <translation>Create a subfolder using the current date</translation>
    </message>
    <message>
      <source>Ocr type:</source>
      <translation>OCR type:</translation>
    </message>
    <message>
      <source>Question</source>
      <translation>Ask</translation>
    </message>
    <message>
      <source>The file already exists. Do you want to overwrite it?</source>
      <translation>The file already exists. Do you want to overwrite it?</translation>
    </message>
  </context>
  <context>
    <name>Dialog_SaveMessageBox</name>
    <message>
      <source>Dialog</source>
      <translation>Ask</translation>
    </message>
    <message>
      <source>modified, save it?</source>
      <translation>Image modified, save changes?</translation>
    </message>
    <message>
      <source>save, do not remind again</source>
      <translation>Save and do not prompt again</translation>
    </message>
    <message>
      <source>No</source>
      <translation>No</translation>
    </message>
    <message>
      <source>Yes</source>
      <translation>Yes</translation>
    </message>
  </context>
  <context>
    <name>DeviceUser</name>
    <message>
      <source>Select log file path</source>
      <translation>Select log file path</translation>
    </message>
  </context>
  <context>
    <name>DeviceUserMgr</name>
    <message>
      <source>Device source not found!</source>
      <translation>Device source not found!</translation>
    </message>
    <message>
      <source>Prompt</source>
      <translation>Prompt</translation>
    </message>
  </context>
  <context>
    <name>DialogVostrelDeviceType</name>
    <message>
      <source>Cancel</source>
      <translation>Cancel</translation>
    </message>
    <message>
      <source>Dialog</source>
      <translation>Device type</translation>
    </message>
    <message>
      <source>IP:</source>
      <translation>IP:</translation>
    </message>
    <message>
      <source>Model:</source>
      <translation>Model:</translation>
    </message>
    <message>
      <source>Name:</source>
      <translation>Name:</translation>
    </message>
    <message>
      <source>Network</source>
      <translation>Network</translation>
    </message>
    <message>
      <source>OK</source>
      <translation>OK</translation>
    </message>
    <message>
      <source>Port:</source>
      <translation>Port:</translation>
    </message>
    <message>
      <source>The device settings could not be saved in %1.</source>
      <translation>The device settings could not be saved in %1.</translation>
    </message>
    <message>
      <source>USB</source>
      <translation>USB</translation>
    </message>
    <message>
      <source>Warning</source>
      <translation>Warning</translation>
    </message>
  </context>
  <context>
    <name>Dialog_AbnormalImage</name>
    <message>
      <source>Dialog</source>
      <translation>Abnormal image</translation>
    </message>
    <message>
      <source>Discard</source>
      <translation>Discard</translation>
    </message>
    <message>
      <source>Reserve</source>
      <translation>Keep</translation>
    </message>
  </context>
  <context>
    <name>Dialog_Admin</name>
    <message>
      <source>Account sign in</source>
      <translation>Account sign-in</translation>
    </message>
    <message>
      <source>Account:</source>
      <translation>Account:</translation>
    </message>
    <message>
      <source>Administrator</source>
      <translation>Administrator</translation>
    </message>
    <message>
      <source>Cancel</source>
      <translation>Cancel</translation>
    </message>
    <message>
      <source>Password incorrect. Please try again.</source>
      <translation>Password incorrect. Please try again.</translation>
    </message>
    <message>
      <source>Show password</source>
      <translation>Show password</translation>
    </message>
    <message>
      <source>Sign In</source>
      <translation>Sign In</translation>
    </message>
    <message>
      <source>Type password</source>
      <translation>Type password</translation>
    </message>
    <message>
      <source>Warning</source>
      <translation>Warning</translation>
    </message>
    <message>
      <source>password:</source>
      <translation>Password:</translation>
    </message>
  </context>
  <context>
    <name>Dialog_AquireInto</name>
    <message>
      <source>The scheme "%1" stores the format "%2", which is not one of the formats offered; choose one from the list.</source>
      <translation>The scheme "%1" stores the format "%2", which is not one of the formats offered; choose one from the list.</translation>
    </message>
    <message>
      <source>A scheme name cannot hold ",", "[", "]" or "=".</source>
      <translation>A scheme name cannot hold ",", "[", "]" or "=".</translation>
    </message>
    <message>
      <source>All pages</source>
      <translation>All pages</translation>
    </message>
    <message>
      <source>Batch scanning</source>
      <translation>Batch scanning</translation>
    </message>
    <message>
      <source>Browse directory</source>
      <translation>Browse directory</translation>
    </message>
    <message>
      <source>Cancel</source>
      <translation>Cancel</translation>
    </message>
    <message>
      <source>Change name</source>
      <translation>Change name</translation>
    </message>
    <message>
      <source>Compression option</source>
      <translation>Compression option</translation>
    </message>
    <message>
      <source>Digit(s)</source>
      <translation>Digit(s)</translation>
    </message>
    <message>
      <source>Directory</source>
      <translation>Directory</translation>
    </message>
    <message>
      <source>Even and odd pages</source>
      <translation>Even and odd pages</translation>
    </message>
    <message>
      <source>Even pages</source>
      <translation>Even pages</translation>
    </message>
    <message>
      <source>File name</source>
      <translation>File name</translation>
    </message>
    <message>
      <source>File name index</source>
      <translation>File name index</translation>
    </message>
    <message>
      <source>Format</source>
      <translation>Format</translation>
    </message>
    <message>
      <source>Found scheme</source>
      <translation>New scheme</translation>
    </message>
    <message>
      <source>Name</source>
      <translation>Name</translation>
    </message>
    <message>
      <source>Odd pages</source>
      <translation>Odd pages</translation>
    </message>
    <message>
      <source>Ok and Scan</source>
      <translation>OK and scan</translation>
    </message>
    <message>
      <source>Pages per file</source>
      <translation>Pages per file</translation>
    </message>
    <message>
      <source>Restore Defaults</source>
      <translation>Restore defaults</translation>
    </message>
    <message>
      <source>Save</source>
      <translation>Save</translation>
    </message>
    <message>
      <source>Save as multipages (TIFF/PDF/OFD/GIF)</source>
      <translation>Save as multipages (TIFF/PDF/OFD/GIF)</translation>
    </message>
    <message>
      <source>Start index</source>
      <translation>Start index</translation>
    </message>
    <message>
      <source>The configuration scheme already exists</source>
      <translation>The configuration scheme already exists</translation>
    </message>
    <message>
      <source>The name is empty.</source>
      <translation>The name is empty.</translation>
    </message>
    <message>
      <source>The name is used by the program's own settings.</source>
      <translation>The name is used by the program's own settings.</translation>
    </message>
    <message>
      <source>Use subfolder based on blank pages</source>
      <translation>Use subfolder based on blank pages</translation>
    </message>
    <message>
      <source>Use subfolder based on current date</source>
      <translation>Create a subfolder using the current date</translation>
    </message>
    <message>
      <source>Use subfolder based on image color type</source>
      <translation>Use subfolder based on image color type</translation>
    </message>
    <message>
      <source>change name</source>
      <translation>Change name</translation>
    </message>
    <message>
      <source>configuration scheme management</source>
      <translation>Scheme management</translation>
    </message>
    <message>
      <source>delete</source>
      <translation>Delete</translation>
    </message>
    <message>
      <source>delete all configurations</source>
      <translation>Delete all</translation>
    </message>
    <message>
      <source>e.g. '%1%2'</source>
      <translation>e.g. '%1%2'</translation>
    </message>
    <message>
      <source>existing configuration scheme</source>
      <translation>Existing schemes</translation>
    </message>
    <message>
      <source>found scheme</source>
      <translation>New scheme</translation>
    </message>
    <message>
      <source>tips</source>
      <translation>Prompt</translation>
    </message>
    <message>
      <source>No folder is set for batch scanning: choose or type one.</source>
      <translation>No folder is set for batch scanning: choose or type one.</translation>
    </message>
    <message>
      <source>The batch scanning folder "%1" is not a full path: type a full folder path, starting with "/".</source>
      <translation>The batch scanning folder "%1" is not a full path: type a full folder path, starting with "/".</translation>
    </message>
  </context>
  <context>
    <name>Dialog_ClrCache</name>
    <message>
      <source>Browse directory</source>
      <translation>Browse directory</translation>
    </message>
    <message>
      <source>Cache clear failed or incompletely clear.</source>
      <translation>Clearing the cache failed or was incomplete.</translation>
    </message>
    <message>
      <source>Cache clear successfully.</source>
      <translation>Cache cleared successfully.</translation>
    </message>
    <message>
      <source>Cache occupied space:</source>
      <translation>Cache occupied space:</translation>
    </message>
    <message>
      <source>Cache path:</source>
      <translation>Cache path:</translation>
    </message>
    <message>
      <source>Clear Cache</source>
      <translation>Clear cache</translation>
    </message>
    <message>
      <source>Dialog</source>
      <translation>Clear cache</translation>
    </message>
    <message>
      <source>Information</source>
      <translation>Information</translation>
    </message>
    <message>
      <source>Main window contains temporary files, clear cache would remove all of them.
 Continue to clear?</source>
      <translation>The main window holds temporary files; clearing the cache removes all of them.
Continue to clear?</translation>
    </message>
    <message>
      <source>No cached file is available</source>
      <translation>No cached file is available</translation>
    </message>
    <message>
      <source>Number of files:</source>
      <translation>Number of files:</translation>
    </message>
    <message>
      <source>Question</source>
      <translation>Question</translation>
    </message>
    <message>
      <source>Warning</source>
      <translation>Warning</translation>
    </message>
    <message>
      <source>cancel</source>
      <translation>Cancel</translation>
    </message>
    <message>
      <source>create cachePath failed: </source>
      <translation>Creating the cache path failed: </translation>
    </message>
    <message>
      <source>directory can not be empty</source>
      <translation>The directory cannot be empty</translation>
    </message>
    <message>
      <source>ok</source>
      <translation>OK</translation>
    </message>
    <message>
      <source>tips</source>
      <translation>Prompt</translation>
    </message>
  </context>
  <context>
    <name>Dialog_DiscardBlank</name>
    <message>
      <source>%1 pages examined, %2 blank pages removed.</source>
      <translation>%1 pages examined, %2 blank pages removed.</translation>
    </message>
    <message>
      <source>Auto-delete blank pages progress</source>
      <translation>Auto-delete blank pages progress</translation>
    </message>
    <message>
      <source>Stopped: %1 of %2 pages examined, %3 blank pages removed.</source>
      <translation>Stopped: %1 of %2 pages examined, %3 blank pages removed.</translation>
    </message>
    <message>
      <source>stop</source>
      <translation>Stop</translation>
    </message>
  </context>
  <context>
    <name>Dialog_Feedback</name>
    <message>
      <source>Comments and suggestions cannot be empty.</source>
      <translation>Comments and suggestions cannot be empty.</translation>
    </message>
    <message>
      <source>Please leave your phone number, QQ or email address (required field).</source>
      <translation>Please leave your phone number, QQ or email address (required field).</translation>
    </message>
    <message>
      <source>Please leave your valuable comments and suggestions (required field).</source>
      <translation>Please leave your valuable comments and suggestions (required field).</translation>
    </message>
    <message>
      <source>The contact information column cannot be empty.</source>
      <translation>The contact information column cannot be empty.</translation>
    </message>
    <message>
      <source>cancel</source>
      <translation>Cancel</translation>
    </message>
    <message>
      <source>contact:</source>
      <translation>Contact:</translation>
    </message>
    <message>
      <source>error</source>
      <translation>Error</translation>
    </message>
    <message>
      <source>feedback</source>
      <translation>Feedback</translation>
    </message>
    <message>
      <source>feedback:</source>
      <translation>Feedback:</translation>
    </message>
    <message>
      <source>submit</source>
      <translation>Submit</translation>
    </message>
  </context>
  <context>
    <name>Dialog_FragmentLayout</name>
    <message>
      <source>Cancel</source>
      <translation>Cancel</translation>
    </message>
    <message>
      <source>Col:</source>
      <translation>Columns:</translation>
    </message>
    <message>
      <source>Layout</source>
      <translation>Layout</translation>
    </message>
    <message>
      <source>OK</source>
      <translation>OK</translation>
    </message>
    <message>
      <source>Row:</source>
      <translation>Rows:</translation>
    </message>
  </context>
  <context>
    <name>Dialog_FullScreen</name>
    <message>
      <source>Exit fullscreen</source>
      <translation>Exit full screen</translation>
    </message>
    <message>
      <source>Full Screen</source>
      <translation>Full screen</translation>
    </message>
  </context>
  <context>
    <name>Dialog_ImageEditor</name>
    <message>
      <source>%1 pix</source>
      <translation>%1 px</translation>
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
      <translation>Arrow</translation>
    </message>
    <message>
      <source>Cancel</source>
      <translation>Cancel</translation>
    </message>
    <message>
      <source>Clear</source>
      <translation>Clear</translation>
    </message>
    <message>
      <source>Clip</source>
      <translation>Crop</translation>
    </message>
    <message>
      <source>Color</source>
      <translation>Color</translation>
    </message>
    <message>
      <source>Custom</source>
      <translation>Custom</translation>
    </message>
    <message>
      <source>Dialog_ImageEditor</source>
      <translation>Image edit</translation>
    </message>
    <message>
      <source>Ellipse</source>
      <translation>Ellipse</translation>
    </message>
    <message>
      <source>Fit</source>
      <translation>Fit</translation>
    </message>
    <message>
      <source>Line</source>
      <translation>Line</translation>
    </message>
    <message>
      <source>LineWidth</source>
      <translation>Line width</translation>
    </message>
    <message>
      <source>Mask</source>
      <translation>Mask</translation>
    </message>
    <message>
      <source>Ok</source>
      <translation>OK</translation>
    </message>
    <message>
      <source>Pen</source>
      <translation>Pen</translation>
    </message>
    <message>
      <source>Rect</source>
      <translation>Rectangle</translation>
    </message>
    <message>
      <source>Redo</source>
      <translation>Redo</translation>
    </message>
    <message>
      <source>Text</source>
      <translation>Text</translation>
    </message>
    <message>
      <source>TextSize</source>
      <translation>Text size</translation>
    </message>
    <message>
      <source>Undo</source>
      <translation>Undo</translation>
    </message>
    <message>
      <source>Zoomin</source>
      <translation>Zoom in</translation>
    </message>
    <message>
      <source>Zoomout</source>
      <translation>Zoom out</translation>
    </message>
    <message>
      <source>arrow</source>
      <translation>Arrow</translation>
    </message>
    <message>
      <source>cancel</source>
      <translation>Cancel</translation>
    </message>
    <message>
      <source>clear</source>
      <translation>Clear</translation>
    </message>
    <message>
      <source>color</source>
      <translation>Color</translation>
    </message>
    <message>
      <source>custom</source>
      <translation>Custom</translation>
    </message>
    <message>
      <source>ellipse</source>
      <translation>Ellipse</translation>
    </message>
    <message>
      <source>fit</source>
      <translation>Fit</translation>
    </message>
    <message>
      <source>line</source>
      <translation>Line</translation>
    </message>
    <message>
      <source>mask</source>
      <translation>Mask</translation>
    </message>
    <message>
      <source>ok</source>
      <translation>OK</translation>
    </message>
    <message>
      <source>rect</source>
      <translation>Rectangle</translation>
    </message>
    <message>
      <source>redo</source>
      <translation>Redo</translation>
    </message>
    <message>
      <source>text</source>
      <translation>Text</translation>
    </message>
    <message>
      <source>undo</source>
      <translation>Undo</translation>
    </message>
    <message>
      <source>zoomin</source>
      <translation>Zoom in</translation>
    </message>
    <message>
      <source>zoomout</source>
      <translation>Zoom out</translation>
    </message>
  </context>
  <context>
    <name>Dialog_ImageInfo</name>
    <message>
      <source>File</source>
      <translation>File</translation>
    </message>
    <message>
      <source>Image</source>
      <translation>Image</translation>
    </message>
    <message>
      <source>Image information</source>
      <translation>Image information</translation>
    </message>
    <message>
      <source>None</source>
      <translation>None</translation>
    </message>
    <message>
      <source>ok</source>
      <translation>OK</translation>
    </message>
  </context>
  <context>
    <name>Dialog_ImgProc_Adjust</name>
    <message>
      <source>Adjust</source>
      <translation>Brightness/contrast/gamma</translation>
    </message>
    <message>
      <source>After</source>
      <translation>After</translation>
    </message>
    <message>
      <source>Apply to image</source>
      <translation>Apply to image</translation>
    </message>
    <message>
      <source>Before</source>
      <translation>Before</translation>
    </message>
    <message>
      <source>Show preview</source>
      <translation>Show preview</translation>
    </message>
    <message>
      <source>cancel</source>
      <translation>Cancel</translation>
    </message>
    <message>
      <source>ok</source>
      <translation>OK</translation>
    </message>
    <message>
      <source>restore default</source>
      <translation>Restore defaults</translation>
    </message>
  </context>
  <context>
    <name>Dialog_ImgProc_AutoCrop</name>
    <message>
      <source>Advanced parameters</source>
      <translation>Advanced parameters</translation>
    </message>
    <message>
      <source>Anti background noise</source>
      <translation>Background noise suppression</translation>
    </message>
    <message>
      <source>Auto Color</source>
      <translation>Auto color</translation>
    </message>
    <message>
      <source>Auto correct skew</source>
      <translation>Auto deskew</translation>
    </message>
    <message>
      <source>Auto crop</source>
      <translation>Auto crop</translation>
    </message>
    <message>
      <source>Concave polygon</source>
      <translation>Concave polygon</translation>
    </message>
    <message>
      <source>Convex polygon</source>
      <translation>Convex polygon</translation>
    </message>
    <message>
      <source>Default Color</source>
      <translation>Default color</translation>
    </message>
    <message>
      <source>Edge indent</source>
      <translation>Edge indent</translation>
    </message>
    <message>
      <source>Fill black frame type</source>
      <translation>Black frame fill</translation>
    </message>
    <message>
      <source>Image crop</source>
      <translation>Image crop</translation>
    </message>
    <message>
      <source>Threshold</source>
      <translation>Threshold</translation>
    </message>
    <message>
      <source>cancel</source>
      <translation>Cancel</translation>
    </message>
    <message>
      <source>ok</source>
      <translation>OK</translation>
    </message>
    <message>
      <source>restore default</source>
      <translation>Restore defaults</translation>
    </message>
  </context>
  <context>
    <name>Dialog_Input</name>
    <message>
      <source>Cancel</source>
      <translation>Cancel</translation>
    </message>
    <message>
      <source>Ok</source>
      <translation>OK</translation>
    </message>
    <message>
      <source>The content can not be empty</source>
      <translation>The content cannot be empty</translation>
    </message>
    <message>
      <source>configuration scheme name change</source>
      <translation>Rename configuration scheme</translation>
    </message>
    <message>
      <source>tips</source>
      <translation>Prompt</translation>
    </message>
  </context>
  <context>
    <name>Dialog_InsertIndex</name>
    <message>
      <source>After current page</source>
      <translation>After current page</translation>
    </message>
    <message>
      <source>After last page</source>
      <translation>After last page</translation>
    </message>
    <message>
      <source>Before current page</source>
      <translation>Before current page</translation>
    </message>
    <message>
      <source>Before first page</source>
      <translation>Before first page</translation>
    </message>
    <message>
      <source>Insert index selection</source>
      <translation>Insert position</translation>
    </message>
    <message>
      <source>Insert location</source>
      <translation>Insert location</translation>
    </message>
    <message>
      <source>cancel</source>
      <translation>Cancel</translation>
    </message>
    <message>
      <source>ok</source>
      <translation>OK</translation>
    </message>
  </context>
  <context>
    <name>Dialog_LogManager</name>
    <message>
      <source>All log files cleared.</source>
      <translation>All log files cleared.</translation>
    </message>
    <message>
      <source>All log files will be cleared.
Continue to clear?</source>
      <translation>All log files will be cleared.
Continue to clear?</translation>
    </message>
    <message>
      <source>Cancel</source>
      <translation>Cancel</translation>
    </message>
    <message>
      <source>Clear</source>
      <translation>Clear</translation>
    </message>
    <message>
      <source>Dialog</source>
      <translation>Log management</translation>
    </message>
    <message>
      <source>Directory...</source>
      <translation>Directory...</translation>
    </message>
    <message>
      <source>Export...</source>
      <translation>Export...</translation>
    </message>
    <message>
      <source>File Type:</source>
      <translation>File type:</translation>
    </message>
    <message>
      <source>Information</source>
      <translation>Information</translation>
    </message>
    <message>
      <source>Log files export finished.</source>
      <translation>Log files export finished.</translation>
    </message>
    <message>
      <source>Please select file in the list.</source>
      <translation>Please select file in the list.</translation>
    </message>
    <message>
      <source>Question</source>
      <translation>Question</translation>
    </message>
    <message>
      <source>Select log file path</source>
      <translation>Select log file path</translation>
    </message>
    <message>
      <source>The log files of %1 could not be exported to %2.</source>
      <translation>The log files of %1 could not be exported to %2.</translation>
    </message>
    <message>
      <source>The log files of these modules could not all be deleted: %1</source>
      <translation>The log files of these modules could not all be deleted: %1</translation>
    </message>
    <message>
      <source>Warning</source>
      <translation>Warning</translation>
    </message>
  </context>
  <context>
    <name>Dialog_MoveTo</name>
    <message>
      <source>move to</source>
      <translation>Move to</translation>
    </message>
    <message>
      <source>target index: </source>
      <translation>Target position: </translation>
    </message>
  </context>
  <context>
    <name>Dialog_MultiRotate</name>
    <message>
      <source>All even pages</source>
      <translation>All even pages</translation>
    </message>
    <message>
      <source>All odd pages</source>
      <translation>All odd pages</translation>
    </message>
    <message>
      <source>All pages</source>
      <translation>All pages</translation>
    </message>
    <message>
      <source>Batch rotate</source>
      <translation>Batch rotate</translation>
    </message>
    <message>
      <source>Cancel</source>
      <translation>Cancel</translation>
    </message>
    <message>
      <source>Current page</source>
      <translation>Current page</translation>
    </message>
    <message>
      <source>Note:
This operation will not rotate files that may include multiple pages.</source>
      <translation>Note:
This operation will not rotate files that may include multiple pages.</translation>
    </message>
    <message>
      <source>OK</source>
      <translation>OK</translation>
    </message>
    <message>
      <source>Pages</source>
      <translation>Pages</translation>
    </message>
    <message>
      <source>Rotate</source>
      <translation>Rotate</translation>
    </message>
    <message>
      <source>Rotate 180°</source>
      <translation>Rotate 180°</translation>
    </message>
    <message>
      <source>Rotate 90° to the left</source>
      <translation>Rotate 90° to the left</translation>
    </message>
    <message>
      <source>Rotate 90° to the right</source>
      <translation>Rotate 90° to the right</translation>
    </message>
    <message>
      <source>Selected page</source>
      <translation>Selected page</translation>
    </message>
  </context>
  <context>
    <name>Dialog_MultiRotateImageFile</name>
    <message>
      <source>%1 (page %2 of %3)</source>
      <translation>%1 (page %2 of %3)</translation>
    </message>
    <message>
      <source>Batch rotate progress</source>
      <translation>Batch rotate progress</translation>
    </message>
    <message>
      <source>Multi-stream rotation operation failed: </source>
      <translation>Rotating a multi-page file failed: </translation>
    </message>
    <message>
      <source>Operation successful</source>
      <translation>Operation successful</translation>
    </message>
    <message>
      <source>Stop batch rotate</source>
      <translation>Stop batch rotate</translation>
    </message>
    <message>
      <source>Stopped: %1 of %2 pages done.</source>
      <translation>Stopped: %1 of %2 pages done.</translation>
    </message>
  </context>
  <context>
    <name>Dialog_OpenImageIndex</name>
    <message>
      <source>Open Page</source>
      <translation>Open page</translation>
    </message>
    <message>
      <source>cancel</source>
      <translation>Cancel</translation>
    </message>
    <message>
      <source>ok</source>
      <translation>OK</translation>
    </message>
    <message>
      <source>pageIndex:</source>
      <translation>Page:</translation>
    </message>
  </context>
  <context>
    <name>Dialog_PasswordChange</name>
    <message>
      <source>Cancel</source>
      <translation>Cancel</translation>
    </message>
    <message>
      <source>Change password</source>
      <translation>Change password</translation>
    </message>
    <message>
      <source>Confirm new password:</source>
      <translation>Confirm new password:</translation>
    </message>
    <message>
      <source>New password and confirm password are not matched.
Please make sure the two passwords are the same.</source>
      <translation>New password and confirm password are not matched.
Please make sure the two passwords are the same.</translation>
    </message>
    <message>
      <source>New password:</source>
      <translation>New password:</translation>
    </message>
    <message>
      <source>OK</source>
      <translation>OK</translation>
    </message>
    <message>
      <source>Old password incorrect.
Please try again.</source>
      <translation>Old password incorrect.
Please try again.</translation>
    </message>
    <message>
      <source>Old password:</source>
      <translation>Old password:</translation>
    </message>
    <message>
      <source>Password only allowed to use numbers, English and special characters.</source>
      <translation>Password only allowed to use numbers, English and special characters.</translation>
    </message>
    <message>
      <source>Password only allowed to use numbers, English and special characters.
Password length should between 8-20 charactors.</source>
      <translation>Passwords may only use digits, English letters and special characters.
A password has 8 to 20 characters.</translation>
    </message>
    <message>
      <source>Retype new password</source>
      <translation>Retype new password</translation>
    </message>
    <message>
      <source>Show password</source>
      <translation>Show password</translation>
    </message>
    <message>
      <source>Type new password</source>
      <translation>Type new password</translation>
    </message>
    <message>
      <source>Type old password</source>
      <translation>Type old password</translation>
    </message>
    <message>
      <source>Warning</source>
      <translation>Warning</translation>
    </message>
  </context>
  <context>
    <name>Dialog_Split</name>
    <message>
      <source>%1 (page %2)</source>
      <translation>%1 (page %2)</translation>
    </message>
    <message>
      <source>%1 of %2 pages split.</source>
      <translation>%1 of %2 pages split.</translation>
    </message>
    <message>
      <source>Image Splitting Progress</source>
      <translation>Image splitting progress</translation>
    </message>
    <message>
      <source>Splitting failed: %1</source>
      <translation>Splitting failed: %1</translation>
    </message>
    <message>
      <source>Stopped: %1 of %2 pages split.</source>
      <translation>Stopped: %1 of %2 pages split.</translation>
    </message>
    <message>
      <source>These pages could not be split:</source>
      <translation>These pages could not be split:</translation>
    </message>
    <message>
      <source>stop</source>
      <translation>Stop</translation>
    </message>
  </context>
  <context>
    <name>Dialog_WaitingOcr</name>
    <message>
      <source>Ocr in progress, please wait...</source>
      <translation>Text recognition in progress, please wait...</translation>
    </message>
    <message>
      <source>Processing ocr...</source>
      <translation>Recognising text...</translation>
    </message>
  </context>
  <context>
    <name>Dialog_WriteSettings</name>
    <message>
      <source>Best</source>
      <translation>Best</translation>
    </message>
    <message>
      <source>Compression for black&amp;white picture</source>
      <translation>Compression of black-and-white images</translation>
    </message>
    <message>
      <source>Compression for color picture</source>
      <translation>Compression of colour images</translation>
    </message>
    <message>
      <source>Compression ratio</source>
      <translation>Compression ratio</translation>
    </message>
    <message>
      <source>Lowest</source>
      <translation>Lowest</translation>
    </message>
    <message>
      <source>None</source>
      <translation>None</translation>
    </message>
    <message>
      <source>Quality</source>
      <translation>Quality</translation>
    </message>
    <message>
      <source>Write Settings</source>
      <translation>Write settings</translation>
    </message>
  </context>
  <context>
    <name>Dialog_ftpUpload</name>
    <message>
      <source>(optional)For example: share</source>
      <translation>(optional)For example: share</translation>
    </message>
    <message>
      <source>Cancel</source>
      <translation>Cancel</translation>
    </message>
    <message>
      <source>Directory:</source>
      <translation>Directory:</translation>
    </message>
    <message>
      <source>For example: 1.1.1.1</source>
      <translation>For example: 1.1.1.1</translation>
    </message>
    <message>
      <source>Ftp upload</source>
      <translation>Ftp upload</translation>
    </message>
    <message>
      <source>Host access successful!</source>
      <translation>Host access successful!</translation>
    </message>
    <message>
      <source>Host inaccessible!</source>
      <translation>Host inaccessible!</translation>
    </message>
    <message>
      <source>Host:</source>
      <translation>Host:</translation>
    </message>
    <message>
      <source>Network testing</source>
      <translation>Network testing</translation>
    </message>
    <message>
      <source>Password:</source>
      <translation>Password:</translation>
    </message>
    <message>
      <source>Port:</source>
      <translation>Port:</translation>
    </message>
    <message>
      <source>Prompt</source>
      <translation>Prompt</translation>
    </message>
    <message>
      <source>The target upload address cannot be empty.</source>
      <translation>The target upload address cannot be empty.</translation>
    </message>
    <message>
      <source>Upload</source>
      <translation>Upload</translation>
    </message>
    <message>
      <source>User:</source>
      <translation>User:</translation>
    </message>
  </context>
  <context>
    <name>Dialog_ftpUploadProgress</name>
    <message>
      <source>Ftp upload progress</source>
      <translation>Ftp upload progress</translation>
    </message>
  </context>
  <context>
    <name>Dialog_httpUpload</name>
    <message>
      <source>Cancel</source>
      <translation>Cancel</translation>
    </message>
    <message>
      <source>Host access successful!</source>
      <translation>Host access successful!</translation>
    </message>
    <message>
      <source>Host inaccessible!</source>
      <translation>Host inaccessible!</translation>
    </message>
    <message>
      <source>Host:</source>
      <translation>Host:</translation>
    </message>
    <message>
      <source>Http upload</source>
      <translation>Http upload</translation>
    </message>
    <message>
      <source>Network testing</source>
      <translation>Network testing</translation>
    </message>
    <message>
      <source>Path:</source>
      <translation>Path:</translation>
    </message>
    <message>
      <source>Port:</source>
      <translation>Port:</translation>
    </message>
    <message>
      <source>Prompt</source>
      <translation>Prompt</translation>
    </message>
    <message>
      <source>The target upload address cannot be empty.</source>
      <translation>The target upload address cannot be empty.</translation>
    </message>
    <message>
      <source>Upload</source>
      <translation>Upload</translation>
    </message>
  </context>
  <context>
    <name>Dialog_httpUploadProgress</name>
    <message>
      <source>Http upload progress</source>
      <translation>Http upload progress</translation>
    </message>
  </context>
  <context>
    <name>Dialog_sambaUpload</name>
    <message>
      <source>Cancel</source>
      <translation>Cancel</translation>
    </message>
    <message>
      <source>Directory:</source>
      <translation>Directory:</translation>
    </message>
    <message>
      <source>For example: 1.1.1.1</source>
      <translation>For example: 1.1.1.1</translation>
    </message>
    <message>
      <source>For example: samba or share/images</source>
      <translation>For example: samba or share/images</translation>
    </message>
    <message>
      <source>Host:</source>
      <translation>Host:</translation>
    </message>
    <message>
      <source>Password:</source>
      <translation>Password:</translation>
    </message>
    <message>
      <source>Prompt</source>
      <translation>Prompt</translation>
    </message>
    <message>
      <source>Samba upload</source>
      <translation>Samba upload</translation>
    </message>
    <message>
      <source>The shared directory cannot be empty.</source>
      <translation>The shared directory cannot be empty.</translation>
    </message>
    <message>
      <source>The target upload address cannot be empty.</source>
      <translation>The target upload address cannot be empty.</translation>
    </message>
    <message>
      <source>Upload</source>
      <translation>Upload</translation>
    </message>
    <message>
      <source>User:</source>
      <translation>User:</translation>
    </message>
  </context>
  <context>
    <name>Dialog_sambaUploadProgress</name>
    <message>
      <source>Samba upload progress</source>
      <translation>Samba upload progress</translation>
    </message>
  </context>
  <context>
    <name>GraphicsScene</name>
    <message>
      <source>SongTi</source>
      <translation>SimSun</translation>
    </message>
  </context>
  <context>
    <name>LumoThumbnail</name>
    <message>
      <source>Question</source>
      <translation>Question</translation>
    </message>
    <message>
      <source>Some files have been loaded, do you want to move them to the insert position?</source>
      <translation>Some files have been loaded, do you want to move them to the insert position?</translation>
    </message>
    <message>
      <source>Some images of the file have been loaded, do you want to move them to the insert position?</source>
      <translation>Some images of the file have been loaded, do you want to move them to the insert position?</translation>
    </message>
    <message>
      <source>The File have been loaded, do you want to move it to the insert position?</source>
      <translation>The file has been loaded already. Move it to the insert position?</translation>
    </message>
    <message>
      <source>The File have been loaded.</source>
      <translation>The file has been loaded already.</translation>
    </message>
    <message>
      <source>Tips</source>
      <translation>Tips</translation>
    </message>
    <message>
      <source>Unsupported file format</source>
      <translation>Unsupported file format</translation>
    </message>
  </context>
  <context>
    <name>QFileDialog</name>
    <message>
      <source>&amp;Open</source>
      <translation>&amp;Open</translation>
    </message>
    <message>
      <source>&amp;Save</source>
      <translation>&amp;Save</translation>
    </message>
  </context>
  <context>
    <name>UploadProgressDialog</name>
    <message>
      <source>All files uploaded successfully!

Total: %1 files</source>
      <translation>All files uploaded successfully!

Total: %1 files</translation>
    </message>
    <message>
      <source>Stop</source>
      <translation>Stop</translation>
    </message>
    <message>
      <source>Upload Result</source>
      <translation>Upload result</translation>
    </message>
    <message>
      <source>Upload failed

Reason: %1
Processed: %2 files
Success: %3
Failed: %4</source>
      <translation>Upload failed

Reason: %1
Processed: %2 files
Success: %3
Failed: %4</translation>
    </message>
    <message>
      <source>Upload was terminated

Total: %1
Success: %2
Failed: %3</source>
      <translation>Upload was terminated

Total: %1
Success: %2
Failed: %3</translation>
    </message>
  </context>
  <context>
    <name>Widget_Imgproc_Base</name>
    <message>
      <source>Brightness</source>
      <translation>Brightness</translation>
    </message>
    <message>
      <source>Contrast</source>
      <translation>Contrast</translation>
    </message>
    <message>
      <source>Form</source>
      <translation>Image processing</translation>
    </message>
    <message>
      <source>Gamma correction</source>
      <translation>Gamma correction</translation>
    </message>
  </context>
  <context>
    <name>Widget_Imgproc_SideBar</name>
    <message>
      <source>Brightness</source>
      <translation>Brightness</translation>
    </message>
    <message>
      <source>Cancel</source>
      <translation>Cancel</translation>
    </message>
    <message>
      <source>Contrast</source>
      <translation>Contrast</translation>
    </message>
    <message>
      <source>Enhance Text</source>
      <translation>Enhance text</translation>
    </message>
    <message>
      <source>Form</source>
      <translation>Image processing</translation>
    </message>
    <message>
      <source>Gamma correction</source>
      <translation>Gamma correction</translation>
    </message>
    <message>
      <source>Ok</source>
      <translation>OK</translation>
    </message>
    <message>
      <source>Restore defaults</source>
      <translation>Restore defaults</translation>
    </message>
  </context>
</TS>
