<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
  <context>
    <name>MainWindow</name>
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
      <source>&lt;p&gt;Company website: &lt;a href=&quot;%1&quot;&gt;%1&lt;/a&gt;&lt;/p&gt;</source>
      <translation>&lt;p&gt;Website: &lt;a href=&quot;%1&quot;&gt;%1&lt;/a&gt;&lt;/p&gt;</translation>
    </message>
    <message>
      <source>&lt;p&gt;Copyright: %1&lt;/p&gt;</source>
      <translation>&lt;p&gt;Copyright: %1&lt;/p&gt;</translation>
    </message>
    <message>
      <source>&lt;p&gt;Company GPS: &lt;a href=&quot;%1&quot;&gt;%2&lt;/a&gt;&lt;/p&gt;</source>
      <translation>&lt;p&gt;Company Location: &lt;a href=&quot;%1&quot;&gt;%2&lt;/a&gt;&lt;/p&gt;</translation>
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
  </context>
</TS>
