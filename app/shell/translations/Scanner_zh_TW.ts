<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
  <context>
    <name>MainWindow</name>
    <message>
      <source>act_open</source>
      <translation>開啟...</translation>
    </message>
    <message>
      <source>act_insert</source>
      <translation>插入本機檔案...</translation>
    </message>
    <message>
      <source>act_save</source>
      <translation>儲存</translation>
    </message>
    <message>
      <source>act_saveAs</source>
      <translation>另存新檔...</translation>
    </message>
    <message>
      <source>act_Export</source>
      <translation>匯出...</translation>
    </message>
    <message>
      <source>act_closeFile</source>
      <translation>關閉選取項目</translation>
    </message>
    <message>
      <source>act_closeAll</source>
      <translation>關閉所有項目</translation>
    </message>
    <message>
      <source>act_deleteFile</source>
      <translation>刪除選取項目</translation>
    </message>
    <message>
      <source>act_imageInfo</source>
      <translation>影像資訊...</translation>
    </message>
    <message>
      <source>act_exit</source>
      <translation>結束</translation>
    </message>
    <message>
      <source>act_ftpUpload</source>
      <translation>FTP上傳</translation>
    </message>
    <message>
      <source>act_httpUpload</source>
      <translation>HTTP上傳</translation>
    </message>
    <message>
      <source>act_sambaUpload</source>
      <translation>Samba上傳</translation>
    </message>
    <message>
      <source>act_autoSave</source>
      <translation>自動儲存</translation>
    </message>
    <message>
      <source>act_selectDevice</source>
      <translation>選擇裝置來源...</translation>
    </message>
    <message>
      <source>act_scannerSettings</source>
      <translation>掃描設定</translation>
    </message>
    <message>
      <source>act_acquire</source>
      <translation>掃描</translation>
    </message>
    <message>
      <source>reacquire</source>
      <translation>重新掃描</translation>
    </message>
    <message>
      <source>act_acquireSingle</source>
      <translation>掃描單頁</translation>
    </message>
    <message>
      <source>act_acquireInto</source>
      <translation>掃描到...</translation>
    </message>
    <message>
      <source>act_acquireIntoLocal</source>
      <translation>快速掃描到指定位置</translation>
    </message>
    <message>
      <source>act_insertFromScanner</source>
      <translation>從掃描插入...</translation>
    </message>
    <message>
      <source>act_fullscreen</source>
      <translation>全螢幕顯示</translation>
    </message>
    <message>
      <source>act_fitWindowSize</source>
      <translation>符合視窗大小</translation>
    </message>
    <message>
      <source>act_fitWindowWidth</source>
      <translation>符合視窗寬度</translation>
    </message>
    <message>
      <source>act_realSize</source>
      <translation>實際大小</translation>
    </message>
    <message>
      <source>act_zoomIn</source>
      <translation>放大</translation>
    </message>
    <message>
      <source>act_zoomOut</source>
      <translation>縮小</translation>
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
      <translation>自訂版面配置</translation>
    </message>
    <message>
      <source>act_toolBar</source>
      <translation>工具列</translation>
    </message>
    <message>
      <source>act_statusBar</source>
      <translation>狀態列</translation>
    </message>
    <message>
      <source>act_thumbnailBar</source>
      <translation>縮圖列</translation>
    </message>
    <message>
      <source>act_colorInfo</source>
      <translation>色彩資訊</translation>
    </message>
    <message>
      <source>act_previous</source>
      <translation>上一頁</translation>
    </message>
    <message>
      <source>act_next</source>
      <translation>下一頁</translation>
    </message>
    <message>
      <source>act_first</source>
      <translation>第一頁</translation>
    </message>
    <message>
      <source>act_last</source>
      <translation>最後一頁</translation>
    </message>
    <message>
      <source>act_openPageNum</source>
      <translation>跳至...</translation>
    </message>
    <message>
      <source>act_sortPages</source>
      <translation>書本排序</translation>
    </message>
    <message>
      <source>act_adjust</source>
      <translation>亮度/對比度/伽瑪...</translation>
    </message>
    <message>
      <source>act_90Left</source>
      <translation>向左旋轉90度</translation>
    </message>
    <message>
      <source>act_90Right</source>
      <translation>向右旋轉90度</translation>
    </message>
    <message>
      <source>act_180</source>
      <translation>旋轉180度</translation>
    </message>
    <message>
      <source>act_multiRotate</source>
      <translation>旋轉多頁...</translation>
    </message>
    <message>
      <source>act_autoRotateSelected</source>
      <translation>自動旋轉選取項目</translation>
    </message>
    <message>
      <source>act_autoRotateAll</source>
      <translation>自動旋轉所有項目</translation>
    </message>
    <message>
      <source>act_autoCrop</source>
      <translation>裁切/校正歪斜/去除黑邊...</translation>
    </message>
    <message>
      <source>act_imageEdit</source>
      <translation>影像編輯...</translation>
    </message>
    <message>
      <source>act_discardBlank</source>
      <translation>自動刪除空白頁</translation>
    </message>
    <message>
      <source>act_splitImage_h</source>
      <translation>水平分割</translation>
    </message>
    <message>
      <source>act_splitImage</source>
      <translation>垂直分割</translation>
    </message>
    <message>
      <source>act_signIn</source>
      <translation>登入...</translation>
    </message>
    <message>
      <source>act_passwordChange</source>
      <translation>變更密碼...</translation>
    </message>
    <message>
      <source>act_signOut</source>
      <translation>登出</translation>
    </message>
    <message>
      <source>act_log</source>
      <translation>日誌管理...</translation>
    </message>
    <message>
      <source>act_device_log</source>
      <translation>匯出裝置日誌...</translation>
    </message>
    <message>
      <source>act_driver_log</source>
      <translation>匯出驅動程式日誌...</translation>
    </message>
    <message>
      <source>act_clrCache</source>
      <translation>快取設定...</translation>
    </message>
    <message>
      <source>act_clearRoller</source>
      <translation>清除滾輪計數</translation>
    </message>
    <message>
      <source>act_feedback</source>
      <translation>意見與回饋...</translation>
    </message>
    <message>
      <source>act_help</source>
      <translation>說明</translation>
    </message>
    <message>
      <source>act_about</source>
      <translation>關於...</translation>
    </message>
    <message>
      <source>auto save</source>
      <translation>自動儲存</translation>
    </message>
    <message>
      <source>menu_file</source>
      <translation>檔案</translation>
    </message>
    <message>
      <source>menu_scan</source>
      <translation>掃描</translation>
    </message>
    <message>
      <source>menu_view</source>
      <translation>檢視</translation>
    </message>
    <message>
      <source>menu_Auto_Image_Size</source>
      <translation>自動影像大小</translation>
    </message>
    <message>
      <source>menu_page</source>
      <translation>頁面</translation>
    </message>
    <message>
      <source>menu_image</source>
      <translation>影像</translation>
    </message>
    <message>
      <source>menuRotate</source>
      <translation>旋轉</translation>
    </message>
    <message>
      <source>menu_user</source>
      <translation>使用者</translation>
    </message>
    <message>
      <source>menu_info</source>
      <translation>資訊</translation>
    </message>
    <message>
      <source>menu_language</source>
      <translation>語言</translation>
    </message>
    <message>
      <source>toolBar</source>
      <translation>工具列</translation>
    </message>
    <message>
      <source>Question</source>
      <translation>詢問</translation>
    </message>
    <message>
      <source>TervanaScan</source>
      <translation>TervanaScan</translation>
    </message>
    <message>
      <source>Please go to 'Menu Bar -&gt;Scan' to select a device</source>
      <translation>請到「功能表列-&gt;掃描」選擇裝置</translation>
    </message>
    <message>
      <source>Device %1 is open</source>
      <translation>裝置 %1 已開啟</translation>
    </message>
    <message>
      <source>Prompt</source>
      <translation>提示</translation>
    </message>
    <message>
      <source>This action cannot be undone. Please confirm whether you wish to proceed?</source>
      <translation>此操作無法復原，請確認是否繼續？</translation>
    </message>
    <message>
      <source>This scan is complete. Do you want to continue scanning?</source>
      <translation>本次掃描已完成，是否繼續掃描？</translation>
    </message>
    <message>
      <source>when switching pictures, save the edited pictures directly without reminding</source>
      <translation>切換圖片時直接儲存編輯過的圖片，不再提醒</translation>
    </message>
    <message>
      <source>modified, save it?</source>
      <translation>已修改，是否儲存？</translation>
    </message>
    <message>
      <source>%1 page(s) could not be saved to the cache.</source>
      <translation>有 %1 頁無法儲存到快取。</translation>
    </message>
    <message>
      <source>A scanned page could not be saved to the cache: %1 (%2)</source>
      <translation>一個掃描頁面無法儲存到快取：%1 (%2)</translation>
    </message>
    <message>
      <source>Already exist images in image list.
Do you want to clear?</source>
      <translation>影像清單中已有影像。
是否要清除？</translation>
    </message>
    <message>
      <source>Are you sure to close?</source>
      <translation>確定要關閉嗎？</translation>
    </message>
    <message>
      <source>Clear, then start scan</source>
      <translation>清除，然後開始掃描</translation>
    </message>
    <message>
      <source>Detected that the cache directory disk space is less than 500MB, scanning failed to start, please clear the disk space and retry.</source>
      <translation>偵測到快取目錄的磁碟空間不足500MB，無法開始掃描，請清理磁碟空間後重試。</translation>
    </message>
    <message>
      <source>Device is Running!
Please finish scanning first.</source>
      <translation>裝置正在執行！
請先完成掃描。</translation>
    </message>
    <message>
      <source>Do NOT clear, then start scan</source>
      <translation>不清除，然後開始掃描</translation>
    </message>
    <message>
      <source>Due to insufficient disk space in the cache directory, this scan was forced to stop. Please clean up the disk space and try again.</source>
      <translation>由於快取目錄的磁碟空間不足，本次掃描已被強制停止。請清理磁碟空間後再試一次。</translation>
    </message>
    <message>
      <source>Failed</source>
      <translation>失敗</translation>
    </message>
    <message>
      <source>Failed to load dynamic library</source>
      <translation>無法載入動態程式庫</translation>
    </message>
    <message>
      <source>File data error</source>
      <translation>檔案資料錯誤</translation>
    </message>
    <message>
      <source>File does not exist</source>
      <translation>檔案不存在</translation>
    </message>
    <message>
      <source>Grid</source>
      <translation>格線</translation>
    </message>
    <message>
      <source>Image format processing error</source>
      <translation>影像格式處理錯誤</translation>
    </message>
    <message>
      <source>Image processing failed</source>
      <translation>影像處理失敗</translation>
    </message>
    <message>
      <source>Insufficient access rights</source>
      <translation>存取權限不足</translation>
    </message>
    <message>
      <source>Move To...</source>
      <translation>移動到...</translation>
    </message>
    <message>
      <source>Not supported</source>
      <translation>不支援</translation>
    </message>
    <message>
      <source>Ocr failed</source>
      <translation>OCR 失敗</translation>
    </message>
    <message>
      <source>Ocr init failed</source>
      <translation>OCR 初始化失敗</translation>
    </message>
    <message>
      <source>Out of memory</source>
      <translation>記憶體不足</translation>
    </message>
    <message>
      <source>The scan could not be started (error 0x%1).</source>
      <translation>無法開始掃描（錯誤 0x%1）。</translation>
    </message>
    <message>
      <source>There are pictures that have not been saved.
Are you sure to close?</source>
      <translation>有尚未儲存的圖片。
確定要關閉嗎？</translation>
    </message>
    <message>
      <source>Warning</source>
      <translation>警告</translation>
    </message>
    <message>
      <source>cache path folder limit:%1</source>
      <translation>快取資料夾無法存取：%1</translation>
    </message>
    <message>
      <source>cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>default scheme</source>
      <translation>預設方案</translation>
    </message>
    <message>
      <source>error</source>
      <translation>錯誤</translation>
    </message>
    <message>
      <source>tips</source>
      <translation>提示</translation>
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
      <translation>&lt;p&gt;公司電話：%1&lt;/p&gt;</translation>
    </message>
    <message>
      <source>&lt;p&gt;Company website: &lt;a href="%1"&gt;%1&lt;/a&gt;&lt;/p&gt;</source>
      <translation>&lt;p&gt;公司網站：&lt;a href="%1"&gt;%1&lt;/a&gt;&lt;/p&gt;</translation>
    </message>
    <message>
      <source>&lt;p&gt;Copyright: %1&lt;/p&gt;</source>
      <translation>&lt;p&gt;版權：%1&lt;/p&gt;</translation>
    </message>
    <message>
      <source>&lt;p&gt;DriverVer: %1&lt;/p&gt;</source>
      <translation>&lt;p&gt;驅動程式版本：%1&lt;/p&gt;</translation>
    </message>
    <message>
      <source>&lt;p&gt;Vendor: %1&lt;/p&gt;</source>
      <translation>&lt;p&gt;廠商：%1&lt;/p&gt;</translation>
    </message>
    <message>
      <source>Baidu map access</source>
      <translation>地圖位置</translation>
    </message>
    <message>
      <source>Document missing! It would be deleted or renamed.</source>
      <translation>找不到文件！它可能已被刪除或重新命名。</translation>
    </message>
    <message>
      <source>Error</source>
      <translation>錯誤</translation>
    </message>
    <message>
      <source>The language switch is successful and takes effect the next time the software is started!</source>
      <translation>語言切換成功，將於下次啟動軟體時生效！</translation>
    </message>
    <message>
      <source>about %1</source>
      <translation>關於 %1</translation>
    </message>
    <message>
      <source>Insert files</source>
      <translation>插入檔案</translation>
    </message>
  </context>
  <context>
    <name>Widget_StatusBar</name>
    <message>
      <source>page</source>
      <translation>頁碼</translation>
    </message>
    <message>
      <source>size</source>
      <translation>解析度</translation>
    </message>
    <message>
      <source>mousePos</source>
      <translation>座標</translation>
    </message>
    <message>
      <source>zoom</source>
      <translation>縮放</translation>
    </message>
    <message>
      <source>0*0*0</source>
      <translation>0*0*0</translation>
    </message>
  </context>
  <context>
    <name>DeviceUserMgr</name>
    <message>
      <source>Device source not found!</source>
      <translation>找不到裝置來源！</translation>
    </message>
    <message>
      <source>Prompt</source>
      <translation>提示</translation>
    </message>
  </context>
  <context>
    <name>Dialog_Export</name>
    <message>
      <source>All Pages</source>
      <translation>全部頁面</translation>
    </message>
    <message>
      <source>Chosen Pages</source>
      <translation>選取的頁面</translation>
    </message>
    <message>
      <source>Compression Option</source>
      <translation>壓縮選項</translation>
    </message>
    <message>
      <source>Export</source>
      <translation>匯出</translation>
    </message>
    <message>
      <source>Nominate Pages(example:1,3,6 or 3-6)</source>
      <translation>指定頁面（例如：1,3,6 或 3-6）</translation>
    </message>
    <message>
      <source>Ocr type:</source>
      <translation>OCR 類型：</translation>
    </message>
    <message>
      <source>Page Range</source>
      <translation>頁面範圍</translation>
    </message>
    <message>
      <source>Page:</source>
      <translation>頁：</translation>
    </message>
    <message>
      <source>Question</source>
      <translation>詢問</translation>
    </message>
    <message>
      <source>Input is not valid.
Page range will be 'Chosen Pages'.</source>
      <translation>輸入無效。
頁面範圍將為「選取的頁面」。</translation>
    </message>
  </context>
  <context>
    <name>Dialog_ExportImageFile</name>
    <message>
      <source>Dialog</source>
      <translation>匯出</translation>
    </message>
    <message>
      <source>export failed: </source>
      <translation>匯出失敗：</translation>
    </message>
    <message>
      <source>export stopped: %1 of %2 pages written</source>
      <translation>匯出已停止：已寫入 %2 頁中的 %1 頁</translation>
    </message>
    <message>
      <source>export succeed</source>
      <translation>匯出成功</translation>
    </message>
    <message>
      <source>stop</source>
      <translation>停止</translation>
    </message>
  </context>
  <context>
    <name>Dialog_SaveAs</name>
    <message>
      <source>Compression Option</source>
      <translation>壓縮選項</translation>
    </message>
    <message>
      <source>Ocr type:</source>
      <translation>OCR 類型：</translation>
    </message>
    <message>
      <source>Question</source>
      <translation>詢問</translation>
    </message>
    <message>
      <source>Save</source>
      <translation>儲存</translation>
    </message>
    <message>
      <source>Save As</source>
      <translation>另存新檔</translation>
    </message>
    <message>
      <source>Use subfolder based on current date</source>
      <translation>依目前日期使用子資料夾</translation>
    </message>
  </context>
  <context>
    <name>Dialog_SaveMessageBox</name>
    <message>
      <source>Dialog</source>
      <translation>提示</translation>
    </message>
    <message>
      <source>modified, save it?</source>
      <translation>影像已修改，是否儲存？</translation>
    </message>
    <message>
      <source>save, do not remind again</source>
      <translation>儲存，不再提醒</translation>
    </message>
  </context>
  <context>
    <name>LumoProgressDialog</name>
    <message>
      <source>tip</source>
      <translation>提示</translation>
    </message>
  </context>
</TS>
