<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
  <context>
    <name>MainWindow</name>
    <message>
      <source>The scan was not started.</source>
      <translation>未開始掃描。</translation>
    </message>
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
      <source>No scanner of the installed sources is attached</source>
      <translation>沒有連接已安裝資料來源的掃描器</translation>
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
      <source>%1 page(s) from the scanner could not be read and are missing.</source>
      <translation>%1 頁掃描的頁面無法讀取，已遺失。</translation>
    </message>
    <message>
      <source>The scan stopped on a device fault (condition %1).</source>
      <translation>掃描因裝置故障而停止（條件碼 %1）。</translation>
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
      <source>The scan could not be started: %1.</source>
      <translation>無法開始掃描：%1。</translation>
    </message>
    <message>
      <source>No scanner is attached, so nothing was scanned. Connect the scanner, switch it on, then choose it in %1 &gt; %2.</source>
      <translation>未連接掃描器，因此沒有掃描。請連接掃描器並開啟電源，然後在「%1 &gt; %2」中選擇它。</translation>
    </message>
    <message>
      <source>The chosen source could not be opened: its scanner may not be attached or switched on.</source>
      <translation>無法開啟所選的裝置來源：其掃描器可能未連接或未開機。</translation>
    </message>
    <message>
      <source>the feeder is empty</source>
      <translation>進紙器中沒有紙張</translation>
    </message>
    <message>
      <source>the paper jammed</source>
      <translation>卡紙</translation>
    </message>
    <message>
      <source>a double feed was detected</source>
      <translation>偵測到雙張進紙</translation>
    </message>
    <message>
      <source>a folded corner was detected</source>
      <translation>偵測到折角</translation>
    </message>
    <message>
      <source>the scanner is in use by another program</source>
      <translation>掃描器正被其他程式使用</translation>
    </message>
    <message>
      <source>access to the scanner was denied</source>
      <translation>掃描器拒絕存取</translation>
    </message>
    <message>
      <source>there is not enough memory</source>
      <translation>記憶體不足</translation>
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
    <message>
      <source>%1 page(s) could not be written into the folder.</source>
      <translation>%1 頁無法寫入資料夾。</translation>
    </message>
    <message>
      <source>A scanned page could not be written into the folder: %1 (%2)</source>
      <translation>掃描的頁面無法寫入資料夾：%1（%2）</translation>
    </message>
    <message>
      <source>Accessed date/time</source>
      <translation>訪問日期/時間</translation>
    </message>
    <message>
      <source>Are you sure to delete selected file?</source>
      <translation>確定要刪除選中的檔案嗎？</translation>
    </message>
    <message>
      <source>Automatically save the edited the edited iamge when switching pictures. To cancel, uncheck the menu item: image-&gt; automatically save</source>
      <translation>切換圖片時自動儲存編輯過的影像。如需取消，請取消勾選選單項：影像-&gt;自動儲存</translation>
    </message>
    <message>
      <source>Color</source>
      <translation>顏色</translation>
    </message>
    <message>
      <source>Color model</source>
      <translation>顏色模式</translation>
    </message>
    <message>
      <source>Creation date/time</source>
      <translation>建立日期/時間</translation>
    </message>
    <message>
      <source>DPI</source>
      <translation>解析度</translation>
    </message>
    <message>
      <source>Device is offline</source>
      <translation>裝置已離線</translation>
    </message>
    <message>
      <source>File name</source>
      <translation>檔名</translation>
    </message>
    <message>
      <source>File path</source>
      <translation>檔案路徑</translation>
    </message>
    <message>
      <source>File size</source>
      <translation>檔案大小</translation>
    </message>
    <message>
      <source>Format</source>
      <translation>格式</translation>
    </message>
    <message>
      <source>Frame</source>
      <translation>幀</translation>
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
      <source>Insert images</source>
      <translation>插入影像</translation>
    </message>
    <message>
      <source>Modified date/time</source>
      <translation>修改日期/時間</translation>
    </message>
    <message>
      <source>Mono</source>
      <translation>黑白</translation>
    </message>
    <message>
      <source>None</source>
      <translation>無</translation>
    </message>
    <message>
      <source>Open failed</source>
      <translation>開啟失敗</translation>
    </message>
    <message>
      <source>Open images</source>
      <translation>開啟影像</translation>
    </message>
    <message>
      <source>Please select at least one picture before export</source>
      <translation>匯出前請至少選擇一張圖片</translation>
    </message>
    <message>
      <source>Print size</source>
      <translation>列印尺寸</translation>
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
      <source>Sure to sign out administrator account?</source>
      <translation>確定要登出管理員帳戶嗎？</translation>
    </message>
    <message>
      <source>Text recognition could not be started; the files stay as scanned.</source>
      <translation>無法啟動文字識別，檔案保持掃描時的樣子。</translation>
    </message>
    <message>
      <source>Text recognition failed for %1; kept as %2</source>
      <translation>%1 的文字識別失敗，已儲存為 %2</translation>
    </message>
    <message>
      <source>Text recognition failed; these files were kept as TIFF images:</source>
      <translation>文字識別失敗，以下檔案已儲存為TIFF影像：</translation>
    </message>
    <message>
      <source>The device does not support this operation</source>
      <translation>裝置不支援此操作</translation>
    </message>
    <message>
      <source>The new password could not be saved; the old one stays.</source>
      <translation>新密碼無法儲存，舊密碼仍然有效。</translation>
    </message>
    <message>
      <source>There are pictures that have not been saved.
Are you sure to close all images?</source>
      <translation>有圖片尚未儲存。
確定要關閉所有影像嗎？</translation>
    </message>
    <message>
      <source>There are pictures that have not been saved.
Are you sure to close this image?</source>
      <translation>有圖片尚未儲存。
確定要關閉此影像嗎？</translation>
    </message>
    <message>
      <source>When deleting a selected item, the entire file will be deleted. Do you want to continue?</source>
      <translation>刪除選中項時將刪除整個檔案，是否繼續？</translation>
    </message>
    <message>
      <source>Width</source>
      <translation>寬度</translation>
    </message>
    <message>
      <source>aquireinto folder limit:%1</source>
      <translation>無權訪問批次掃描資料夾：%1</translation>
    </message>
    <message>
      <source>are you sure to clear the roller count?</source>
      <translation>確定要清除滾軸計數嗎？</translation>
    </message>
    <message>
      <source>binary</source>
      <translation>黑白</translation>
    </message>
    <message>
      <source>cancel auto save</source>
      <translation>取消自動儲存</translation>
    </message>
    <message>
      <source>colorInfo disenabled</source>
      <translation>顏色資訊已關閉</translation>
    </message>
    <message>
      <source>colorInfo enabled</source>
      <translation>顏色資訊已開啟</translation>
    </message>
    <message>
      <source>confirm operation</source>
      <translation>確認操作</translation>
    </message>
    <message>
      <source>depth</source>
      <translation>位深</translation>
    </message>
    <message>
      <source>enabling automatic saving</source>
      <translation>已開啟自動儲存</translation>
    </message>
    <message>
      <source>find savePath in thumbnail</source>
      <translation>儲存路徑在縮圖中已存在</translation>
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
      <translation>儲存影像檔案失敗：</translation>
    </message>
    <message>
      <source>save succeed</source>
      <translation>儲存成功</translation>
    </message>
    <message>
      <source>statusBar displayed</source>
      <translation>狀態列已顯示</translation>
    </message>
    <message>
      <source>statusBar hidden</source>
      <translation>狀態列已隱藏</translation>
    </message>
    <message>
      <source>thumbnailBar enabled</source>
      <translation>縮圖欄已顯示</translation>
    </message>
    <message>
      <source>thumbnailBar hidden</source>
      <translation>縮圖欄已隱藏</translation>
    </message>
    <message>
      <source>toolBar displayed</source>
      <translation>工具欄已顯示</translation>
    </message>
    <message>
      <source>toolBar hidden</source>
      <translation>工具欄已隱藏</translation>
    </message>
    <message>
      <source>the scanner reported a failure without naming it</source>
      <translation>掃描器回報了未說明原因的故障</translation>
    </message>
    <message>
      <source>the scanner is no longer connected</source>
      <translation>掃描器已中斷連線</translation>
    </message>
    <message>
      <source>the connection to the scanner failed</source>
      <translation>與掃描器的通訊失敗</translation>
    </message>
    <message>
      <source>a setting is outside the range the scanner takes</source>
      <translation>某項設定超出了掃描器支援的範圍</translation>
    </message>
    <message>
      <source>the scanner does not support this</source>
      <translation>掃描器不支援此操作</translation>
    </message>
    <message>
      <source>a setting has a value the scanner does not take</source>
      <translation>某項設定的值不被掃描器接受</translation>
    </message>
    <message>
      <source>the scanner was not ready for this step</source>
      <translation>掃描器尚未準備好執行此步驟</translation>
    </message>
    <message>
      <source>the file already exists</source>
      <translation>檔案已存在</translation>
    </message>
    <message>
      <source>a file could not be opened</source>
      <translation>無法開啟檔案</translation>
    </message>
    <message>
      <source>a file could not be written</source>
      <translation>無法寫入檔案</translation>
    </message>
    <message>
      <source>the scanner cover is open</source>
      <translation>掃描器上蓋已開啟</translation>
    </message>
    <message>
      <source>the scanner could not focus</source>
      <translation>掃描器無法對焦</translation>
    </message>
    <message>
      <source>the document is too light</source>
      <translation>文件顏色太淺</translation>
    </message>
    <message>
      <source>the document is too dark</source>
      <translation>文件顏色太深</translation>
    </message>
    <message>
      <source>the scan was cancelled</source>
      <translation>掃描已取消</translation>
    </message>
    <message>
      <source>the scanner is busy</source>
      <translation>掃描器忙碌中</translation>
    </message>
    <message>
      <source>the scanner has no more images</source>
      <translation>掃描器沒有更多影像</translation>
    </message>
    <message>
      <source>the scanner is not open</source>
      <translation>掃描器未開啟</translation>
    </message>
    <message>
      <source>the scan has not started</source>
      <translation>掃描尚未開始</translation>
    </message>
    <message>
      <source>the scanner did not answer in time</source>
      <translation>掃描器未及時回應</translation>
    </message>
    <message>
      <source>a file could not be created</source>
      <translation>無法建立檔案</translation>
    </message>
    <message>
      <source>the data from the scanner was damaged</source>
      <translation>來自掃描器的資料已損毀</translation>
    </message>
    <message>
      <source>the driver's language pack is missing</source>
      <translation>缺少驅動程式的語言套件</translation>
    </message>
    <message>
      <source>the image processing failed</source>
      <translation>影像處理失敗</translation>
    </message>
    <message>
      <source>the image correction failed</source>
      <translation>影像校正失敗</translation>
    </message>
    <message>
      <source>the images came in the wrong order</source>
      <translation>影像順序錯誤</translation>
    </message>
    <message>
      <source>the driver is not ready</source>
      <translation>驅動程式尚未就緒</translation>
    </message>
    <message>
      <source>a sheet moved while it was scanned</source>
      <translation>紙張在掃描時發生晃動</translation>
    </message>
    <message>
      <source>the USB connection could not be set up</source>
      <translation>無法建立 USB 連線</translation>
    </message>
    <message>
      <source>the scanner is asleep; wake it up</source>
      <translation>掃描器處於休眠狀態，請將其喚醒</translation>
    </message>
    <message>
      <source>the scanner is in counting mode</source>
      <translation>掃描器處於計數模式</translation>
    </message>
    <message>
      <source>the scan was stopped on the scanner</source>
      <translation>掃描已在掃描器上停止</translation>
    </message>
    <message>
      <source>a staple was detected</source>
      <translation>偵測到訂書針</translation>
    </message>
    <message>
      <source>a sheet went in skewed</source>
      <translation>紙張進紙歪斜</translation>
    </message>
    <message>
      <source>a sheet does not have the set size</source>
      <translation>紙張尺寸與設定不符</translation>
    </message>
    <message>
      <source>the scanner delivered no image</source>
      <translation>掃描器未輸出影像</translation>
    </message>
    <message>
      <source>the scanner reported a scanning fault</source>
      <translation>掃描器回報掃描故障</translation>
    </message>
    <message>
      <source>the computer could not take the images in time</source>
      <translation>電腦未能及時接收影像</translation>
    </message>
    <message>
      <source>the scanner is calibrating itself</source>
      <translation>掃描器正在自動校正</translation>
    </message>
    <message>
      <source>a hole was detected in a sheet</source>
      <translation>偵測到紙張上有孔洞</translation>
    </message>
    <message>
      <source>the scanner is still starting up</source>
      <translation>掃描器仍在啟動中</translation>
    </message>
    <message>
      <source>the scanner is in an unknown state</source>
      <translation>掃描器處於未知狀態</translation>
    </message>
    <message>
      <source>the scanner's glass is dirty; clean it</source>
      <translation>掃描器玻璃髒汙，請清潔</translation>
    </message>
    <message>
      <source>the scanner's firmware information is wrong</source>
      <translation>掃描器的韌體資訊有誤</translation>
    </message>
    <message>
      <source>the scanner's motor is too hot; let it cool</source>
      <translation>掃描器馬達溫度過高，請等待冷卻</translation>
    </message>
    <message>
      <source>the scanner's calibration data is missing</source>
      <translation>缺少掃描器的校正資料</translation>
    </message>
    <message>
      <source>the number of images does not match the sheets fed</source>
      <translation>影像數量與進紙張數不符</translation>
    </message>
    <message>
      <source>The scan stopped: %1.</source>
      <translation>掃描已停止：%1。</translation>
    </message>
    <message>
      <source>Device %1 is no longer connected</source>
      <translation>裝置 %1 已中斷連線</translation>
    </message>
    <message>
      <source>%1 scanned file(s) of an interrupted text recognition were kept as TIFF images beside their documents.</source>
      <translation>已將中斷的文字辨識中的 %1 個掃描檔案保留為 TIFF 影像，位於其文件旁邊。</translation>
    </message>
    <message>
      <source>Text recognition lacks the language data %1 in %2 (Debian packages: %3).</source>
      <translation>文字辨識缺少語言資料 %1（位於 %2）（Debian 套件：%3）。</translation>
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
    <message>
      <source>Save as multipages (TIFF/PDF/OFD/GIF)</source>
      <translation>儲存為多頁檔案（TIFF/PDF/OFD/GIF）</translation>
    </message>
    <message>
      <source>The file already exists. Do you want to overwrite it?</source>
      <translation>檔案已存在，是否覆蓋？</translation>
    </message>
    <message>
      <source>find savePath in thumbnail</source>
      <translation>儲存路徑在縮圖中已存在</translation>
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
    <message>
      <source>The file already exists. Do you want to overwrite it?</source>
      <translation>檔案已存在，是否覆蓋？</translation>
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
    <message>
      <source>No</source>
      <translation>否</translation>
    </message>
    <message>
      <source>Yes</source>
      <translation>是</translation>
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
    <name>DeviceUser</name>
    <message>
      <source>Select log file path</source>
      <translation>選擇日誌檔案路徑</translation>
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
      <translation>裝置型別</translation>
    </message>
    <message>
      <source>IP:</source>
      <translation>IP：</translation>
    </message>
    <message>
      <source>Model:</source>
      <translation>型號：</translation>
    </message>
    <message>
      <source>Name:</source>
      <translation>名稱：</translation>
    </message>
    <message>
      <source>Network</source>
      <translation>網路</translation>
    </message>
    <message>
      <source>OK</source>
      <translation>確定</translation>
    </message>
    <message>
      <source>Port:</source>
      <translation>埠：</translation>
    </message>
    <message>
      <source>The device settings could not be saved in %1.</source>
      <translation>無法將裝置設定儲存到 %1。</translation>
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
      <translation>異常影像</translation>
    </message>
    <message>
      <source>Discard</source>
      <translation>丟棄</translation>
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
      <translation>帳戶登入</translation>
    </message>
    <message>
      <source>Account:</source>
      <translation>帳戶：</translation>
    </message>
    <message>
      <source>Administrator</source>
      <translation>管理員</translation>
    </message>
    <message>
      <source>Cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>Password incorrect. Please try again.</source>
      <translation>密碼錯誤，請重試。</translation>
    </message>
    <message>
      <source>Show password</source>
      <translation>顯示密碼</translation>
    </message>
    <message>
      <source>Sign In</source>
      <translation>登入</translation>
    </message>
    <message>
      <source>Type password</source>
      <translation>輸入密碼</translation>
    </message>
    <message>
      <source>Warning</source>
      <translation>警告</translation>
    </message>
    <message>
      <source>password:</source>
      <translation>密碼：</translation>
    </message>
  </context>
  <context>
    <name>Dialog_AquireInto</name>
    <message>
      <source>The scheme "%1" stores the format "%2", which is not one of the formats offered; choose one from the list.</source>
      <translation>方案「%1」儲存的格式「%2」不是可選的格式之一，請從清單中選擇一種格式。</translation>
    </message>
    <message>
      <source>A scheme name cannot hold ",", "[", "]" or "=".</source>
      <translation>方案名稱不能包含“,”、“[”、“]”或“=”。</translation>
    </message>
    <message>
      <source>All pages</source>
      <translation>所有頁</translation>
    </message>
    <message>
      <source>Batch scanning</source>
      <translation>批次掃描</translation>
    </message>
    <message>
      <source>Browse directory</source>
      <translation>瀏覽目錄</translation>
    </message>
    <message>
      <source>Cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>Change name</source>
      <translation>修改名稱</translation>
    </message>
    <message>
      <source>Compression option</source>
      <translation>壓縮選項</translation>
    </message>
    <message>
      <source>Digit(s)</source>
      <translation>位數</translation>
    </message>
    <message>
      <source>Directory</source>
      <translation>目錄</translation>
    </message>
    <message>
      <source>Even and odd pages</source>
      <translation>奇偶頁</translation>
    </message>
    <message>
      <source>Even pages</source>
      <translation>偶數頁</translation>
    </message>
    <message>
      <source>File name</source>
      <translation>檔名</translation>
    </message>
    <message>
      <source>File name index</source>
      <translation>檔名序號</translation>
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
      <translation>名稱</translation>
    </message>
    <message>
      <source>Odd pages</source>
      <translation>奇數頁</translation>
    </message>
    <message>
      <source>Ok and Scan</source>
      <translation>確定並掃描</translation>
    </message>
    <message>
      <source>Pages per file</source>
      <translation>每個檔案頁數</translation>
    </message>
    <message>
      <source>Restore Defaults</source>
      <translation>恢復預設</translation>
    </message>
    <message>
      <source>Save</source>
      <translation>儲存</translation>
    </message>
    <message>
      <source>Save as multipages (TIFF/PDF/OFD/GIF)</source>
      <translation>儲存為多頁檔案（TIFF/PDF/OFD/GIF）</translation>
    </message>
    <message>
      <source>Start index</source>
      <translation>起始序號</translation>
    </message>
    <message>
      <source>The configuration scheme already exists</source>
      <translation>配置方案已存在</translation>
    </message>
    <message>
      <source>The name is empty.</source>
      <translation>名稱為空。</translation>
    </message>
    <message>
      <source>The name is used by the program's own settings.</source>
      <translation>該名稱已被程式自身的設定使用。</translation>
    </message>
    <message>
      <source>Use subfolder based on blank pages</source>
      <translation>按空白頁使用子資料夾</translation>
    </message>
    <message>
      <source>Use subfolder based on current date</source>
      <translation>按當前日期使用子資料夾</translation>
    </message>
    <message>
      <source>Use subfolder based on image color type</source>
      <translation>按影像顏色型別使用子資料夾</translation>
    </message>
    <message>
      <source>change name</source>
      <translation>修改名稱</translation>
    </message>
    <message>
      <source>configuration scheme management</source>
      <translation>配置方案管理</translation>
    </message>
    <message>
      <source>delete</source>
      <translation>刪除</translation>
    </message>
    <message>
      <source>delete all configurations</source>
      <translation>刪除所有配置</translation>
    </message>
    <message>
      <source>e.g. '%1%2'</source>
      <translation>例如：“%1%2”</translation>
    </message>
    <message>
      <source>existing configuration scheme</source>
      <translation>現有配置方案</translation>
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
      <translation>未設定批次掃描資料夾：請選擇或輸入一個資料夾。</translation>
    </message>
    <message>
      <source>The batch scanning folder "%1" is not a full path: type a full folder path, starting with "/".</source>
      <translation>批次掃描資料夾「%1」不是完整路徑：請輸入以「/」開頭的完整資料夾路徑。</translation>
    </message>
  </context>
  <context>
    <name>Dialog_ClrCache</name>
    <message>
      <source>Browse directory</source>
      <translation>瀏覽目錄</translation>
    </message>
    <message>
      <source>Cache clear failed or incompletely clear.</source>
      <translation>快取清除失敗或未完全清除。</translation>
    </message>
    <message>
      <source>Cache clear successfully.</source>
      <translation>快取清除成功。</translation>
    </message>
    <message>
      <source>Cache occupied space:</source>
      <translation>快取佔用空間：</translation>
    </message>
    <message>
      <source>Cache path:</source>
      <translation>快取路徑：</translation>
    </message>
    <message>
      <source>Clear Cache</source>
      <translation>清除快取</translation>
    </message>
    <message>
      <source>Dialog</source>
      <translation>清除快取</translation>
    </message>
    <message>
      <source>Information</source>
      <translation>資訊</translation>
    </message>
    <message>
      <source>Main window contains temporary files, clear cache would remove all of them.
 Continue to clear?</source>
      <translation>主視窗中有臨時檔案，清除快取將刪除全部臨時檔案。
是否繼續清除？</translation>
    </message>
    <message>
      <source>No cached file is available</source>
      <translation>沒有可用的快取檔案</translation>
    </message>
    <message>
      <source>Number of files:</source>
      <translation>檔案數量：</translation>
    </message>
    <message>
      <source>Question</source>
      <translation>詢問</translation>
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
      <translation>建立快取路徑失敗：</translation>
    </message>
    <message>
      <source>directory can not be empty</source>
      <translation>目錄不能為空</translation>
    </message>
    <message>
      <source>ok</source>
      <translation>確定</translation>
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
      <translation>已檢查 %1 頁，刪除空白頁 %2 頁。</translation>
    </message>
    <message>
      <source>Auto-delete blank pages progress</source>
      <translation>自動刪除空白頁進度</translation>
    </message>
    <message>
      <source>Stopped: %1 of %2 pages examined, %3 blank pages removed.</source>
      <translation>已停止：已檢查 %2 頁中的 %1 頁，刪除空白頁 %3 頁。</translation>
    </message>
    <message>
      <source>stop</source>
      <translation>停止</translation>
    </message>
  </context>
  <context>
    <name>Dialog_Feedback</name>
    <message>
      <source>Comments and suggestions cannot be empty.</source>
      <translation>意見和建議不能為空。</translation>
    </message>
    <message>
      <source>Please leave your phone number, QQ or email address (required field).</source>
      <translation>請留下您的電話號碼、QQ或電子郵箱（必填）。</translation>
    </message>
    <message>
      <source>Please leave your valuable comments and suggestions (required field).</source>
      <translation>請留下您寶貴的意見和建議（必填）。</translation>
    </message>
    <message>
      <source>The contact information column cannot be empty.</source>
      <translation>聯絡方式不能為空。</translation>
    </message>
    <message>
      <source>cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>contact:</source>
      <translation>聯絡方式：</translation>
    </message>
    <message>
      <source>error</source>
      <translation>錯誤</translation>
    </message>
    <message>
      <source>feedback</source>
      <translation>意見反饋</translation>
    </message>
    <message>
      <source>feedback:</source>
      <translation>意見反饋：</translation>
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
      <translation>佈局</translation>
    </message>
    <message>
      <source>OK</source>
      <translation>確定</translation>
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
      <translation>退出全螢幕</translation>
    </message>
    <message>
      <source>Full Screen</source>
      <translation>全螢幕</translation>
    </message>
  </context>
  <context>
    <name>Dialog_ImageEditor</name>
    <message>
      <source>%1 pix</source>
      <translation>%1 畫素</translation>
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
      <translation>箭頭</translation>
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
      <translation>顏色</translation>
    </message>
    <message>
      <source>Custom</source>
      <translation>自定義</translation>
    </message>
    <message>
      <source>Dialog_ImageEditor</source>
      <translation>影像編輯</translation>
    </message>
    <message>
      <source>Ellipse</source>
      <translation>橢圓</translation>
    </message>
    <message>
      <source>Fit</source>
      <translation>適應視窗</translation>
    </message>
    <message>
      <source>Line</source>
      <translation>直線</translation>
    </message>
    <message>
      <source>LineWidth</source>
      <translation>線寬</translation>
    </message>
    <message>
      <source>Mask</source>
      <translation>遮蓋</translation>
    </message>
    <message>
      <source>Ok</source>
      <translation>確定</translation>
    </message>
    <message>
      <source>Pen</source>
      <translation>畫筆</translation>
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
      <translation>文字</translation>
    </message>
    <message>
      <source>TextSize</source>
      <translation>字號</translation>
    </message>
    <message>
      <source>Undo</source>
      <translation>撤銷</translation>
    </message>
    <message>
      <source>Zoomin</source>
      <translation>放大</translation>
    </message>
    <message>
      <source>Zoomout</source>
      <translation>縮小</translation>
    </message>
    <message>
      <source>arrow</source>
      <translation>箭頭</translation>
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
      <translation>顏色</translation>
    </message>
    <message>
      <source>custom</source>
      <translation>自定義</translation>
    </message>
    <message>
      <source>ellipse</source>
      <translation>橢圓</translation>
    </message>
    <message>
      <source>fit</source>
      <translation>適應視窗</translation>
    </message>
    <message>
      <source>line</source>
      <translation>直線</translation>
    </message>
    <message>
      <source>mask</source>
      <translation>遮蓋</translation>
    </message>
    <message>
      <source>ok</source>
      <translation>確定</translation>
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
      <translation>文字</translation>
    </message>
    <message>
      <source>undo</source>
      <translation>撤銷</translation>
    </message>
    <message>
      <source>zoomin</source>
      <translation>放大</translation>
    </message>
    <message>
      <source>zoomout</source>
      <translation>縮小</translation>
    </message>
  </context>
  <context>
    <name>Dialog_ImageInfo</name>
    <message>
      <source>File</source>
      <translation>檔案</translation>
    </message>
    <message>
      <source>Image</source>
      <translation>影像</translation>
    </message>
    <message>
      <source>Image information</source>
      <translation>影像資訊</translation>
    </message>
    <message>
      <source>None</source>
      <translation>無</translation>
    </message>
    <message>
      <source>ok</source>
      <translation>確定</translation>
    </message>
  </context>
  <context>
    <name>Dialog_ImgProc_Adjust</name>
    <message>
      <source>Adjust</source>
      <translation>亮度/對比度/伽馬</translation>
    </message>
    <message>
      <source>After</source>
      <translation>處理後</translation>
    </message>
    <message>
      <source>Apply to image</source>
      <translation>應用到影像</translation>
    </message>
    <message>
      <source>Before</source>
      <translation>處理前</translation>
    </message>
    <message>
      <source>Show preview</source>
      <translation>顯示預覽</translation>
    </message>
    <message>
      <source>cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>ok</source>
      <translation>確定</translation>
    </message>
    <message>
      <source>restore default</source>
      <translation>恢復預設</translation>
    </message>
  </context>
  <context>
    <name>Dialog_ImgProc_AutoCrop</name>
    <message>
      <source>Advanced parameters</source>
      <translation>高階引數</translation>
    </message>
    <message>
      <source>Anti background noise</source>
      <translation>背景抗噪</translation>
    </message>
    <message>
      <source>Auto Color</source>
      <translation>自動顏色</translation>
    </message>
    <message>
      <source>Auto correct skew</source>
      <translation>自動糾偏</translation>
    </message>
    <message>
      <source>Auto crop</source>
      <translation>自動裁剪</translation>
    </message>
    <message>
      <source>Concave polygon</source>
      <translation>凹多邊形</translation>
    </message>
    <message>
      <source>Convex polygon</source>
      <translation>凸多邊形</translation>
    </message>
    <message>
      <source>Default Color</source>
      <translation>預設顏色</translation>
    </message>
    <message>
      <source>Edge indent</source>
      <translation>邊緣縮排</translation>
    </message>
    <message>
      <source>Fill black frame type</source>
      <translation>黑框填充方式</translation>
    </message>
    <message>
      <source>Image crop</source>
      <translation>影像裁剪</translation>
    </message>
    <message>
      <source>Threshold</source>
      <translation>閾值</translation>
    </message>
    <message>
      <source>cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>ok</source>
      <translation>確定</translation>
    </message>
    <message>
      <source>restore default</source>
      <translation>恢復預設</translation>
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
      <translation>確定</translation>
    </message>
    <message>
      <source>The content can not be empty</source>
      <translation>內容不能為空</translation>
    </message>
    <message>
      <source>configuration scheme name change</source>
      <translation>配置方案名稱修改</translation>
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
      <translation>當前頁之後</translation>
    </message>
    <message>
      <source>After last page</source>
      <translation>最後一頁之後</translation>
    </message>
    <message>
      <source>Before current page</source>
      <translation>當前頁之前</translation>
    </message>
    <message>
      <source>Before first page</source>
      <translation>第一頁之前</translation>
    </message>
    <message>
      <source>Insert index selection</source>
      <translation>插入位置選擇</translation>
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
      <translation>確定</translation>
    </message>
  </context>
  <context>
    <name>Dialog_LogManager</name>
    <message>
      <source>All log files cleared.</source>
      <translation>所有日誌檔案已清除。</translation>
    </message>
    <message>
      <source>All log files will be cleared.
Continue to clear?</source>
      <translation>將清除所有日誌檔案。
是否繼續清除？</translation>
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
      <translation>日誌管理</translation>
    </message>
    <message>
      <source>Directory...</source>
      <translation>目錄...</translation>
    </message>
    <message>
      <source>Export...</source>
      <translation>匯出...</translation>
    </message>
    <message>
      <source>File Type:</source>
      <translation>檔案型別：</translation>
    </message>
    <message>
      <source>Information</source>
      <translation>資訊</translation>
    </message>
    <message>
      <source>Log files export finished.</source>
      <translation>日誌檔案匯出完成。</translation>
    </message>
    <message>
      <source>Please select file in the list.</source>
      <translation>請在列表中選擇檔案。</translation>
    </message>
    <message>
      <source>Question</source>
      <translation>詢問</translation>
    </message>
    <message>
      <source>Select log file path</source>
      <translation>選擇日誌檔案路徑</translation>
    </message>
    <message>
      <source>The log files of %1 could not be exported to %2.</source>
      <translation>%1 的日誌檔案無法匯出到 %2。</translation>
    </message>
    <message>
      <source>The log files of these modules could not all be deleted: %1</source>
      <translation>以下模組的日誌檔案未能全部刪除：%1</translation>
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
      <translation>移動到</translation>
    </message>
    <message>
      <source>target index: </source>
      <translation>目標位置：</translation>
    </message>
  </context>
  <context>
    <name>Dialog_MultiRotate</name>
    <message>
      <source>All even pages</source>
      <translation>所有偶數頁</translation>
    </message>
    <message>
      <source>All odd pages</source>
      <translation>所有奇數頁</translation>
    </message>
    <message>
      <source>All pages</source>
      <translation>所有頁</translation>
    </message>
    <message>
      <source>Batch rotate</source>
      <translation>批次旋轉</translation>
    </message>
    <message>
      <source>Cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>Current page</source>
      <translation>當前頁</translation>
    </message>
    <message>
      <source>Note:
This operation will not rotate files that may include multiple pages.</source>
      <translation>注意：
此操作不會旋轉可能包含多頁的檔案。</translation>
    </message>
    <message>
      <source>OK</source>
      <translation>確定</translation>
    </message>
    <message>
      <source>Pages</source>
      <translation>頁面</translation>
    </message>
    <message>
      <source>Rotate</source>
      <translation>旋轉</translation>
    </message>
    <message>
      <source>Rotate 180°</source>
      <translation>旋轉180°</translation>
    </message>
    <message>
      <source>Rotate 90° to the left</source>
      <translation>向左旋轉90°</translation>
    </message>
    <message>
      <source>Rotate 90° to the right</source>
      <translation>向右旋轉90°</translation>
    </message>
    <message>
      <source>Selected page</source>
      <translation>選中的頁</translation>
    </message>
  </context>
  <context>
    <name>Dialog_MultiRotateImageFile</name>
    <message>
      <source>%1 (page %2 of %3)</source>
      <translation>%1（第 %2 頁，共 %3 頁）</translation>
    </message>
    <message>
      <source>Batch rotate progress</source>
      <translation>批次旋轉進度</translation>
    </message>
    <message>
      <source>Multi-stream rotation operation failed: </source>
      <translation>多頁檔案旋轉失敗：</translation>
    </message>
    <message>
      <source>Operation successful</source>
      <translation>操作成功</translation>
    </message>
    <message>
      <source>Stop batch rotate</source>
      <translation>停止批次旋轉</translation>
    </message>
    <message>
      <source>Stopped: %1 of %2 pages done.</source>
      <translation>已停止：已完成 %2 頁中的 %1 頁。</translation>
    </message>
  </context>
  <context>
    <name>Dialog_OpenImageIndex</name>
    <message>
      <source>Open Page</source>
      <translation>開啟頁</translation>
    </message>
    <message>
      <source>cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>ok</source>
      <translation>確定</translation>
    </message>
    <message>
      <source>pageIndex:</source>
      <translation>頁碼：</translation>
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
      <translation>修改密碼</translation>
    </message>
    <message>
      <source>Confirm new password:</source>
      <translation>確認新密碼：</translation>
    </message>
    <message>
      <source>New password and confirm password are not matched.
Please make sure the two passwords are the same.</source>
      <translation>新密碼與確認密碼不一致。
請確保兩次輸入的密碼相同。</translation>
    </message>
    <message>
      <source>New password:</source>
      <translation>新密碼：</translation>
    </message>
    <message>
      <source>OK</source>
      <translation>確定</translation>
    </message>
    <message>
      <source>Old password incorrect.
Please try again.</source>
      <translation>舊密碼錯誤。
請重試。</translation>
    </message>
    <message>
      <source>Old password:</source>
      <translation>舊密碼：</translation>
    </message>
    <message>
      <source>Password only allowed to use numbers, English and special characters.</source>
      <translation>密碼只能使用數字、英文字母和特殊字元。</translation>
    </message>
    <message>
      <source>Password only allowed to use numbers, English and special characters.
Password length should between 8-20 charactors.</source>
      <translation>密碼只能使用數字、英文字母和特殊字元。
密碼長度應為8-20個字元。</translation>
    </message>
    <message>
      <source>Retype new password</source>
      <translation>再次輸入新密碼</translation>
    </message>
    <message>
      <source>Show password</source>
      <translation>顯示密碼</translation>
    </message>
    <message>
      <source>Type new password</source>
      <translation>輸入新密碼</translation>
    </message>
    <message>
      <source>Type old password</source>
      <translation>輸入舊密碼</translation>
    </message>
    <message>
      <source>Warning</source>
      <translation>警告</translation>
    </message>
  </context>
  <context>
    <name>Dialog_Split</name>
    <message>
      <source>%1 (page %2)</source>
      <translation>%1（第 %2 頁）</translation>
    </message>
    <message>
      <source>%1 of %2 pages split.</source>
      <translation>已拆分 %2 頁中的 %1 頁。</translation>
    </message>
    <message>
      <source>Image Splitting Progress</source>
      <translation>影像拆分進度</translation>
    </message>
    <message>
      <source>Splitting failed: %1</source>
      <translation>拆分失敗：%1</translation>
    </message>
    <message>
      <source>Stopped: %1 of %2 pages split.</source>
      <translation>已停止：已拆分 %2 頁中的 %1 頁。</translation>
    </message>
    <message>
      <source>These pages could not be split:</source>
      <translation>以下頁面無法拆分：</translation>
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
      <translation>正在進行文字識別，請稍候...</translation>
    </message>
    <message>
      <source>Processing ocr...</source>
      <translation>正在進行文字識別...</translation>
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
      <translation>黑白影像壓縮</translation>
    </message>
    <message>
      <source>Compression for color picture</source>
      <translation>彩色影像壓縮</translation>
    </message>
    <message>
      <source>Compression ratio</source>
      <translation>壓縮率</translation>
    </message>
    <message>
      <source>Lowest</source>
      <translation>最低</translation>
    </message>
    <message>
      <source>None</source>
      <translation>無</translation>
    </message>
    <message>
      <source>Quality</source>
      <translation>質量</translation>
    </message>
    <message>
      <source>Write Settings</source>
      <translation>寫入設定</translation>
    </message>
  </context>
  <context>
    <name>Dialog_ftpUpload</name>
    <message>
      <source>(optional)For example: share</source>
      <translation>（可選）例如：share</translation>
    </message>
    <message>
      <source>Cancel</source>
      <translation>取消</translation>
    </message>
    <message>
      <source>Directory:</source>
      <translation>共享目錄：</translation>
    </message>
    <message>
      <source>For example: 1.1.1.1</source>
      <translation>例如：1.1.1.1</translation>
    </message>
    <message>
      <source>Ftp upload</source>
      <translation>FTP上傳</translation>
    </message>
    <message>
      <source>Host access successful!</source>
      <translation>主機訪問成功！</translation>
    </message>
    <message>
      <source>Host inaccessible!</source>
      <translation>主機不可訪問！</translation>
    </message>
    <message>
      <source>Host:</source>
      <translation>主機：</translation>
    </message>
    <message>
      <source>Network testing</source>
      <translation>網路測試</translation>
    </message>
    <message>
      <source>Password:</source>
      <translation>密碼：</translation>
    </message>
    <message>
      <source>Port:</source>
      <translation>埠：</translation>
    </message>
    <message>
      <source>Prompt</source>
      <translation>提示</translation>
    </message>
    <message>
      <source>The target upload address cannot be empty.</source>
      <translation>目標上傳地址不能為空。</translation>
    </message>
    <message>
      <source>Upload</source>
      <translation>上傳</translation>
    </message>
    <message>
      <source>User:</source>
      <translation>使用者：</translation>
    </message>
  </context>
  <context>
    <name>Dialog_ftpUploadProgress</name>
    <message>
      <source>Ftp upload progress</source>
      <translation>FTP上傳進度</translation>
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
      <translation>主機訪問成功！</translation>
    </message>
    <message>
      <source>Host inaccessible!</source>
      <translation>主機不可訪問！</translation>
    </message>
    <message>
      <source>Host:</source>
      <translation>主機：</translation>
    </message>
    <message>
      <source>Http upload</source>
      <translation>Http上傳</translation>
    </message>
    <message>
      <source>Network testing</source>
      <translation>網路測試</translation>
    </message>
    <message>
      <source>Path:</source>
      <translation>路徑：</translation>
    </message>
    <message>
      <source>Port:</source>
      <translation>埠：</translation>
    </message>
    <message>
      <source>Prompt</source>
      <translation>提示</translation>
    </message>
    <message>
      <source>The target upload address cannot be empty.</source>
      <translation>目標上傳地址不能為空。</translation>
    </message>
    <message>
      <source>Upload</source>
      <translation>上傳</translation>
    </message>
  </context>
  <context>
    <name>Dialog_httpUploadProgress</name>
    <message>
      <source>Http upload progress</source>
      <translation>Http上傳進度</translation>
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
      <translation>共享目錄：</translation>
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
      <translation>主機：</translation>
    </message>
    <message>
      <source>Password:</source>
      <translation>密碼：</translation>
    </message>
    <message>
      <source>Prompt</source>
      <translation>提示</translation>
    </message>
    <message>
      <source>Samba upload</source>
      <translation>Samba上傳</translation>
    </message>
    <message>
      <source>The shared directory cannot be empty.</source>
      <translation>共享目錄不能為空。</translation>
    </message>
    <message>
      <source>The target upload address cannot be empty.</source>
      <translation>目標上傳地址不能為空。</translation>
    </message>
    <message>
      <source>Upload</source>
      <translation>上傳</translation>
    </message>
    <message>
      <source>User:</source>
      <translation>使用者：</translation>
    </message>
  </context>
  <context>
    <name>Dialog_sambaUploadProgress</name>
    <message>
      <source>Samba upload progress</source>
      <translation>Samba上傳進度</translation>
    </message>
  </context>
  <context>
    <name>GraphicsScene</name>
    <message>
      <source>SongTi</source>
      <translation>宋體</translation>
    </message>
  </context>
  <context>
    <name>LumoThumbnail</name>
    <message>
      <source>Question</source>
      <translation>詢問</translation>
    </message>
    <message>
      <source>Some files have been loaded, do you want to move them to the insert position?</source>
      <translation>部分檔案已載入，是否將其移動到插入位置？</translation>
    </message>
    <message>
      <source>Some images of the file have been loaded, do you want to move them to the insert position?</source>
      <translation>該檔案的部分影像已載入，是否將其移動到插入位置？</translation>
    </message>
    <message>
      <source>The File have been loaded, do you want to move it to the insert position?</source>
      <translation>該檔案已載入，是否將其移動到插入位置？</translation>
    </message>
    <message>
      <source>The File have been loaded.</source>
      <translation>該檔案已載入。</translation>
    </message>
    <message>
      <source>Tips</source>
      <translation>提示</translation>
    </message>
    <message>
      <source>Unsupported file format</source>
      <translation>不支援的檔案格式</translation>
    </message>
  </context>
  <context>
    <name>QFileDialog</name>
    <message>
      <source>&amp;Open</source>
      <translation>開啟(&amp;O)</translation>
    </message>
    <message>
      <source>&amp;Save</source>
      <translation>儲存(&amp;S)</translation>
    </message>
  </context>
  <context>
    <name>UploadProgressDialog</name>
    <message>
      <source>All files uploaded successfully!

Total: %1 files</source>
      <translation>所有檔案上傳成功！

總計：%1 個檔案</translation>
    </message>
    <message>
      <source>Stop</source>
      <translation>停止</translation>
    </message>
    <message>
      <source>Upload Result</source>
      <translation>上傳結果</translation>
    </message>
    <message>
      <source>Upload failed

Reason: %1
Processed: %2 files
Success: %3
Failed: %4</source>
      <translation>上傳失敗

原因：%1
已處理：%2 個檔案
成功：%3
失敗：%4</translation>
    </message>
    <message>
      <source>Upload was terminated

Total: %1
Success: %2
Failed: %3</source>
      <translation>上傳已終止

總計：%1
成功：%2
失敗：%3</translation>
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
      <translation>對比度</translation>
    </message>
    <message>
      <source>Form</source>
      <translation>影像處理</translation>
    </message>
    <message>
      <source>Gamma correction</source>
      <translation>伽馬校正</translation>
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
      <translation>對比度</translation>
    </message>
    <message>
      <source>Enhance Text</source>
      <translation>文字增強</translation>
    </message>
    <message>
      <source>Form</source>
      <translation>影像處理</translation>
    </message>
    <message>
      <source>Gamma correction</source>
      <translation>伽馬校正</translation>
    </message>
    <message>
      <source>Ok</source>
      <translation>確定</translation>
    </message>
    <message>
      <source>Restore defaults</source>
      <translation>恢復預設</translation>
    </message>
  </context>
</TS>
