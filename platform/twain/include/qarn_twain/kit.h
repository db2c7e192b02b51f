// The TWAIN container kit: typed names for TWAIN's codes, the item types of capability
// containers, a capability wrapper that builds one-value, enumeration, range and array containers
// and reads them back with bounds, and the text conversions of TW_STR32 ... TW_STR1024.
//
// Reading trusts nothing of a container: NumItems, CurrentIndex and the handle's real size (when
// the memory service knows it) bound every read, a string item must end within its field, and a
// failure is one of the capability exceptions below, never a read past the end. A container that
// arrived with a request stays its owner's: the kit never frees it and never writes into it.
#ifndef QARN_TWAIN_KIT_H
#define QARN_TWAIN_KIT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "qarn_twain/memory.h"
#include "qarn_twain/twain.h"

namespace qarn::twain {

// ---- Codes ------------------------------------------------------------------------------------

enum class ReturnCode : TW_UINT16 {
    Success = TWRC_SUCCESS,
    Failure = TWRC_FAILURE,
    CheckStatus = TWRC_CHECKSTATUS,
    Cancel = TWRC_CANCEL,
    DsEvent = TWRC_DSEVENT,
    NotDsEvent = TWRC_NOTDSEVENT,
    XferDone = TWRC_XFERDONE,
    EndOfList = TWRC_ENDOFLIST,
    InfoNotSupported = TWRC_INFONOTSUPPORTED,
    DataNotAvailable = TWRC_DATANOTAVAILABLE,
    Busy = TWRC_BUSY,
    ScannerLocked = TWRC_SCANNERLOCKED,
};

enum class ConditionCode : TW_UINT16 {
    Success = TWCC_SUCCESS,
    Bummer = TWCC_BUMMER,
    LowMemory = TWCC_LOWMEMORY,
    NoDs = TWCC_NODS,
    MaxConnections = TWCC_MAXCONNECTIONS,
    OperationError = TWCC_OPERATIONERROR,
    BadCap = TWCC_BADCAP,
    BadProtocol = TWCC_BADPROTOCOL,
    BadValue = TWCC_BADVALUE,
    SeqError = TWCC_SEQERROR,
    BadDest = TWCC_BADDEST,
    CapUnsupported = TWCC_CAPUNSUPPORTED,
    CapBadOperation = TWCC_CAPBADOPERATION,
    CapSeqError = TWCC_CAPSEQERROR,
    Denied = TWCC_DENIED,
    FileExists = TWCC_FILEEXISTS,
    FileNotFound = TWCC_FILENOTFOUND,
    NotEmpty = TWCC_NOTEMPTY,
    PaperJam = TWCC_PAPERJAM,
    PaperDoubleFeed = TWCC_PAPERDOUBLEFEED,
    FileWriteError = TWCC_FILEWRITEERROR,
    CheckDeviceOnline = TWCC_CHECKDEVICEONLINE,
    Interlock = TWCC_INTERLOCK,
    DamagedCorner = TWCC_DAMAGEDCORNER,
    FocusError = TWCC_FOCUSERROR,
    DocTooLight = TWCC_DOCTOOLIGHT,
    DocTooDark = TWCC_DOCTOODARK,
    NoMedia = TWCC_NOMEDIA,
};

enum class DataGroup : TW_UINT32 {
    Control = DG_CONTROL,
    Image = DG_IMAGE,
    Audio = DG_AUDIO,
};

enum class Dat : TW_UINT16 {
    Null = DAT_NULL,
    Capability = DAT_CAPABILITY,
    Event = DAT_EVENT,
    Identity = DAT_IDENTITY,
    Parent = DAT_PARENT,
    PendingXfers = DAT_PENDINGXFERS,
    SetupMemXfer = DAT_SETUPMEMXFER,
    SetupFileXfer = DAT_SETUPFILEXFER,
    Status = DAT_STATUS,
    UserInterface = DAT_USERINTERFACE,
    XferGroup = DAT_XFERGROUP,
    CustomDsData = DAT_CUSTOMDSDATA,
    DeviceEvent = DAT_DEVICEEVENT,
    FileSystem = DAT_FILESYSTEM,
    PassThrough = DAT_PASSTHRU,
    Callback = DAT_CALLBACK,
    StatusUtf8 = DAT_STATUSUTF8,
    Callback2 = DAT_CALLBACK2,
    Metrics = DAT_METRICS,
    TwainDirect = DAT_TWAINDIRECT,
    ImageInfo = DAT_IMAGEINFO,
    ImageLayout = DAT_IMAGELAYOUT,
    ImageMemXfer = DAT_IMAGEMEMXFER,
    ImageNativeXfer = DAT_IMAGENATIVEXFER,
    ImageFileXfer = DAT_IMAGEFILEXFER,
    CieColor = DAT_CIECOLOR,
    GrayResponse = DAT_GRAYRESPONSE,
    RgbResponse = DAT_RGBRESPONSE,
    JpegCompression = DAT_JPEGCOMPRESSION,
    Palette8 = DAT_PALETTE8,
    ExtImageInfo = DAT_EXTIMAGEINFO,
    Filter = DAT_FILTER,
    AudioFileXfer = DAT_AUDIOFILEXFER,
    AudioInfo = DAT_AUDIOINFO,
    AudioNativeXfer = DAT_AUDIONATIVEXFER,
    IccProfile = DAT_ICCPROFILE,
    ImageMemFileXfer = DAT_IMAGEMEMFILEXFER,
    EntryPoint = DAT_ENTRYPOINT,
};

enum class Msg : TW_UINT16 {
    Null = MSG_NULL,
    Get = MSG_GET,
    GetCurrent = MSG_GETCURRENT,
    GetDefault = MSG_GETDEFAULT,
    GetFirst = MSG_GETFIRST,
    GetNext = MSG_GETNEXT,
    Set = MSG_SET,
    Reset = MSG_RESET,
    QuerySupport = MSG_QUERYSUPPORT,
    GetHelp = MSG_GETHELP,
    GetLabel = MSG_GETLABEL,
    GetLabelEnum = MSG_GETLABELENUM,
    SetConstraint = MSG_SETCONSTRAINT,
    XferReady = MSG_XFERREADY,
    CloseDsReq = MSG_CLOSEDSREQ,
    CloseDsOk = MSG_CLOSEDSOK,
    DeviceEvent = MSG_DEVICEEVENT,
    OpenDsm = MSG_OPENDSM,
    CloseDsm = MSG_CLOSEDSM,
    OpenDs = MSG_OPENDS,
    CloseDs = MSG_CLOSEDS,
    UserSelect = MSG_USERSELECT,
    DisableDs = MSG_DISABLEDS,
    EnableDs = MSG_ENABLEDS,
    EnableDsUiOnly = MSG_ENABLEDSUIONLY,
    ProcessEvent = MSG_PROCESSEVENT,
    EndXfer = MSG_ENDXFER,
    StopFeeder = MSG_STOPFEEDER,
    ChangeDirectory = MSG_CHANGEDIRECTORY,
    CreateDirectory = MSG_CREATEDIRECTORY,
    Delete = MSG_DELETE,
    FormatMedia = MSG_FORMATMEDIA,
    GetClose = MSG_GETCLOSE,
    GetFirstFile = MSG_GETFIRSTFILE,
    GetInfo = MSG_GETINFO,
    GetNextFile = MSG_GETNEXTFILE,
    Rename = MSG_RENAME,
    Copy = MSG_COPY,
    AutomaticCaptureDirectory = MSG_AUTOMATICCAPTUREDIRECTORY,
    PassThrough = MSG_PASSTHRU,
    RegisterCallback = MSG_REGISTER_CALLBACK,
    ResetAll = MSG_RESETALL,
    SetTask = MSG_SETTASK,
};

enum class ConType : TW_UINT16 {
    Array = TWON_ARRAY,
    Enumeration = TWON_ENUMERATION,
    OneValue = TWON_ONEVALUE,
    Range = TWON_RANGE,
    DontCare = TWON_DONTCARE16,
};

enum class ItemType : TW_UINT16 {
    Int8 = TWTY_INT8,
    Int16 = TWTY_INT16,
    Int32 = TWTY_INT32,
    UInt8 = TWTY_UINT8,
    UInt16 = TWTY_UINT16,
    UInt32 = TWTY_UINT32,
    Bool = TWTY_BOOL,
    Fix32 = TWTY_FIX32,
    Frame = TWTY_FRAME,
    Str32 = TWTY_STR32,
    Str64 = TWTY_STR64,
    Str128 = TWTY_STR128,
    Str255 = TWTY_STR255,
    Str1024 = TWTY_STR1024,
    Uni512 = TWTY_UNI512,
    Handle = TWTY_HANDLE,
};

// Bytes of one item of the type inside a container; 0 for a type no container of ours holds
// (TWTY_UNI512, whose wide characters differ between platforms, and unknown numbers).
QARN_TWAIN_API std::size_t itemSize(ItemType type) noexcept;

// Capability ids. Custom capabilities (CAP_CUSTOMBASE and up) are static_cast from their number.
enum class CapType : TW_UINT16 {
    XferCount = CAP_XFERCOUNT,
    ICompression = ICAP_COMPRESSION,
    IPixelType = ICAP_PIXELTYPE,
    IUnits = ICAP_UNITS,
    IXferMech = ICAP_XFERMECH,
    Author = CAP_AUTHOR,
    Caption = CAP_CAPTION,
    FeederEnabled = CAP_FEEDERENABLED,
    FeederLoaded = CAP_FEEDERLOADED,
    TimeDate = CAP_TIMEDATE,
    SupportedCaps = CAP_SUPPORTEDCAPS,
    ExtendedCaps = CAP_EXTENDEDCAPS,
    AutoFeed = CAP_AUTOFEED,
    ClearPage = CAP_CLEARPAGE,
    FeedPage = CAP_FEEDPAGE,
    RewindPage = CAP_REWINDPAGE,
    Indicators = CAP_INDICATORS,
    PaperDetectable = CAP_PAPERDETECTABLE,
    UiControllable = CAP_UICONTROLLABLE,
    DeviceOnline = CAP_DEVICEONLINE,
    AutoScan = CAP_AUTOSCAN,
    ThumbnailsEnabled = CAP_THUMBNAILSENABLED,
    Duplex = CAP_DUPLEX,
    DuplexEnabled = CAP_DUPLEXENABLED,
    EnableDsUiOnly = CAP_ENABLEDSUIONLY,
    CustomDsData = CAP_CUSTOMDSDATA,
    Endorser = CAP_ENDORSER,
    JobControl = CAP_JOBCONTROL,
    Alarms = CAP_ALARMS,
    AlarmVolume = CAP_ALARMVOLUME,
    AutomaticCapture = CAP_AUTOMATICCAPTURE,
    TimeBeforeFirstCapture = CAP_TIMEBEFOREFIRSTCAPTURE,
    TimeBetweenCaptures = CAP_TIMEBETWEENCAPTURES,
    ClearBuffers = CAP_CLEARBUFFERS,
    MaxBatchBuffers = CAP_MAXBATCHBUFFERS,
    DeviceTimeDate = CAP_DEVICETIMEDATE,
    PowerSupply = CAP_POWERSUPPLY,
    CameraPreviewUi = CAP_CAMERAPREVIEWUI,
    DeviceEvent = CAP_DEVICEEVENT,
    SerialNumber = CAP_SERIALNUMBER,
    Printer = CAP_PRINTER,
    PrinterEnabled = CAP_PRINTERENABLED,
    PrinterIndex = CAP_PRINTERINDEX,
    PrinterMode = CAP_PRINTERMODE,
    PrinterString = CAP_PRINTERSTRING,
    PrinterSuffix = CAP_PRINTERSUFFIX,
    Language = CAP_LANGUAGE,
    FeederAlignment = CAP_FEEDERALIGNMENT,
    FeederOrder = CAP_FEEDERORDER,
    ReacquireAllowed = CAP_REACQUIREALLOWED,
    BatteryMinutes = CAP_BATTERYMINUTES,
    BatteryPercentage = CAP_BATTERYPERCENTAGE,
    CameraSide = CAP_CAMERASIDE,
    Segmented = CAP_SEGMENTED,
    CameraEnabled = CAP_CAMERAENABLED,
    CameraOrder = CAP_CAMERAORDER,
    MicrEnabled = CAP_MICRENABLED,
    FeederPrep = CAP_FEEDERPREP,
    FeederPocket = CAP_FEEDERPOCKET,
    AutomaticSenseMedium = CAP_AUTOMATICSENSEMEDIUM,
    CustomInterfaceGuid = CAP_CUSTOMINTERFACEGUID,
    SupportedCapsSegmentUnique = CAP_SUPPORTEDCAPSSEGMENTUNIQUE,
    SupportedDats = CAP_SUPPORTEDDATS,
    DoubleFeedDetection = CAP_DOUBLEFEEDDETECTION,
    DoubleFeedDetectionLength = CAP_DOUBLEFEEDDETECTIONLENGTH,
    DoubleFeedDetectionSensitivity = CAP_DOUBLEFEEDDETECTIONSENSITIVITY,
    DoubleFeedDetectionResponse = CAP_DOUBLEFEEDDETECTIONRESPONSE,
    PaperHandling = CAP_PAPERHANDLING,
    IndicatorsMode = CAP_INDICATORSMODE,
    PrinterVerticalOffset = CAP_PRINTERVERTICALOFFSET,
    PowerSaveTime = CAP_POWERSAVETIME,
    PrinterCharRotation = CAP_PRINTERCHARROTATION,
    PrinterFontStyle = CAP_PRINTERFONTSTYLE,
    PrinterIndexLeadChar = CAP_PRINTERINDEXLEADCHAR,
    PrinterIndexMaxValue = CAP_PRINTERINDEXMAXVALUE,
    PrinterIndexNumDigits = CAP_PRINTERINDEXNUMDIGITS,
    PrinterIndexStep = CAP_PRINTERINDEXSTEP,
    PrinterIndexTrigger = CAP_PRINTERINDEXTRIGGER,
    PrinterStringPreview = CAP_PRINTERSTRINGPREVIEW,
    SheetCount = CAP_SHEETCOUNT,
    IAutoBright = ICAP_AUTOBRIGHT,
    IBrightness = ICAP_BRIGHTNESS,
    IContrast = ICAP_CONTRAST,
    ICustHalftone = ICAP_CUSTHALFTONE,
    IExposureTime = ICAP_EXPOSURETIME,
    IFilter = ICAP_FILTER,
    IFlashUsed = ICAP_FLASHUSED,
    IGamma = ICAP_GAMMA,
    IHalftones = ICAP_HALFTONES,
    IHighlight = ICAP_HIGHLIGHT,
    IImageFileFormat = ICAP_IMAGEFILEFORMAT,
    ILampState = ICAP_LAMPSTATE,
    ILightSource = ICAP_LIGHTSOURCE,
    IOrientation = ICAP_ORIENTATION,
    IPhysicalWidth = ICAP_PHYSICALWIDTH,
    IPhysicalHeight = ICAP_PHYSICALHEIGHT,
    IShadow = ICAP_SHADOW,
    IFrames = ICAP_FRAMES,
    IXNativeResolution = ICAP_XNATIVERESOLUTION,
    IYNativeResolution = ICAP_YNATIVERESOLUTION,
    IXResolution = ICAP_XRESOLUTION,
    IYResolution = ICAP_YRESOLUTION,
    IMaxFrames = ICAP_MAXFRAMES,
    ITiles = ICAP_TILES,
    IBitOrder = ICAP_BITORDER,
    ICcittKFactor = ICAP_CCITTKFACTOR,
    ILightPath = ICAP_LIGHTPATH,
    IPixelFlavor = ICAP_PIXELFLAVOR,
    IPlanarChunky = ICAP_PLANARCHUNKY,
    IRotation = ICAP_ROTATION,
    ISupportedSizes = ICAP_SUPPORTEDSIZES,
    IThreshold = ICAP_THRESHOLD,
    IXScaling = ICAP_XSCALING,
    IYScaling = ICAP_YSCALING,
    IBitOrderCodes = ICAP_BITORDERCODES,
    IPixelFlavorCodes = ICAP_PIXELFLAVORCODES,
    IJpegPixelType = ICAP_JPEGPIXELTYPE,
    ITimeFill = ICAP_TIMEFILL,
    IBitDepth = ICAP_BITDEPTH,
    IBitDepthReduction = ICAP_BITDEPTHREDUCTION,
    IUndefinedImageSize = ICAP_UNDEFINEDIMAGESIZE,
    IImageDataSet = ICAP_IMAGEDATASET,
    IExtImageInfo = ICAP_EXTIMAGEINFO,
    IMinimumHeight = ICAP_MINIMUMHEIGHT,
    IMinimumWidth = ICAP_MINIMUMWIDTH,
    IAutoDiscardBlankPages = ICAP_AUTODISCARDBLANKPAGES,
    IFlipRotation = ICAP_FLIPROTATION,
    IBarCodeDetectionEnabled = ICAP_BARCODEDETECTIONENABLED,
    ISupportedBarCodeTypes = ICAP_SUPPORTEDBARCODETYPES,
    IBarCodeMaxSearchPriorities = ICAP_BARCODEMAXSEARCHPRIORITIES,
    IBarCodeSearchPriorities = ICAP_BARCODESEARCHPRIORITIES,
    IBarCodeSearchMode = ICAP_BARCODESEARCHMODE,
    IBarCodeMaxRetries = ICAP_BARCODEMAXRETRIES,
    IBarCodeTimeout = ICAP_BARCODETIMEOUT,
    IZoomFactor = ICAP_ZOOMFACTOR,
    IPatchCodeDetectionEnabled = ICAP_PATCHCODEDETECTIONENABLED,
    ISupportedPatchCodeTypes = ICAP_SUPPORTEDPATCHCODETYPES,
    IPatchCodeMaxSearchPriorities = ICAP_PATCHCODEMAXSEARCHPRIORITIES,
    IPatchCodeSearchPriorities = ICAP_PATCHCODESEARCHPRIORITIES,
    IPatchCodeSearchMode = ICAP_PATCHCODESEARCHMODE,
    IPatchCodeMaxRetries = ICAP_PATCHCODEMAXRETRIES,
    IPatchCodeTimeout = ICAP_PATCHCODETIMEOUT,
    IFlashUsed2 = ICAP_FLASHUSED2,
    IImageFilter = ICAP_IMAGEFILTER,
    INoiseFilter = ICAP_NOISEFILTER,
    IOverscan = ICAP_OVERSCAN,
    IAutomaticBorderDetection = ICAP_AUTOMATICBORDERDETECTION,
    IAutomaticDeskew = ICAP_AUTOMATICDESKEW,
    IAutomaticRotate = ICAP_AUTOMATICROTATE,
    IJpegQuality = ICAP_JPEGQUALITY,
    IFeederType = ICAP_FEEDERTYPE,
    IIccProfile = ICAP_ICCPROFILE,
    IAutoSize = ICAP_AUTOSIZE,
    IAutomaticCropUsesFrame = ICAP_AUTOMATICCROPUSESFRAME,
    IAutomaticLengthDetection = ICAP_AUTOMATICLENGTHDETECTION,
    IAutomaticColorEnabled = ICAP_AUTOMATICCOLORENABLED,
    IAutomaticColorNonColorPixelType = ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE,
    IColorManagementEnabled = ICAP_COLORMANAGEMENTENABLED,
    IImageMerge = ICAP_IMAGEMERGE,
    IImageMergeHeightThreshold = ICAP_IMAGEMERGEHEIGHTTHRESHOLD,
    ISupportedExtImageInfo = ICAP_SUPPORTEDEXTIMAGEINFO,
    IFilmType = ICAP_FILMTYPE,
    IMirror = ICAP_MIRROR,
    IJpegSubsampling = ICAP_JPEGSUBSAMPLING,
    AAudioFileFormat = ACAP_AUDIOFILEFORMAT,
    AXferMech = ACAP_XFERMECH,
    CustomBase = CAP_CUSTOMBASE,
};

// ---- Result -----------------------------------------------------------------------------------

// A TW_STATUS: condition code and its data word.
struct Status {
    ConditionCode condition = ConditionCode::Success;
    TW_UINT16 data = 0;

    constexpr Status() = default;
    constexpr Status(ConditionCode cc, TW_UINT16 d = 0) : condition(cc), data(d) {}
    TW_STATUS toTw() const {
        TW_STATUS s{};
        s.ConditionCode = static_cast<TW_UINT16>(condition);
        s.Data = data;
        return s;
    }
    constexpr bool operator==(const Status& o) const {
        return condition == o.condition && data == o.data;
    }
    constexpr bool operator!=(const Status& o) const { return !(*this == o); }
};

// What every triplet operation answers: a status, then the return code.
class Result {
public:
    constexpr Result() = default;
    constexpr Result(ReturnCode rc, ConditionCode cc, TW_UINT16 data = 0)
        : status_(cc, data), rc_(rc) {}
    constexpr Result(ReturnCode rc, Status status) : status_(status), rc_(rc) {}

    static constexpr Result success() { return Result(); }
    static constexpr Result failure(ConditionCode cc, TW_UINT16 data = 0) {
        return Result(ReturnCode::Failure, cc, data);
    }

    constexpr ReturnCode returnCode() const { return rc_; }
    constexpr ConditionCode conditionCode() const { return status_.condition; }
    constexpr Status status() const { return status_; }
    constexpr TW_UINT16 data() const { return status_.data; }
    constexpr bool succeeded() const { return rc_ == ReturnCode::Success; }
    constexpr explicit operator bool() const { return succeeded(); }

    constexpr bool operator==(const Result& o) const {
        return rc_ == o.rc_ && status_ == o.status_;
    }
    constexpr bool operator!=(const Result& o) const { return !(*this == o); }

private:
    Status status_;
    ReturnCode rc_ = ReturnCode::Success;
};

static_assert(sizeof(Result) == 6, "a status, then the return code");

// ---- Capability exceptions --------------------------------------------------------------------

// Every failure of reading or building a container; a source answers it Failure/BadValue.
class QARN_TWAIN_API CapabilityException : public std::runtime_error {
public:
    explicit CapabilityException(const std::string& what);
    ~CapabilityException() override;
};
// The container is of another kind than the read asks for.
class QARN_TWAIN_API ContainerException : public CapabilityException {
public:
    explicit ContainerException(const std::string& what);
    ~ContainerException() override;
};
// The container's items are of another type than the read asks for.
class QARN_TWAIN_API ItemTypeException : public CapabilityException {
public:
    explicit ItemTypeException(const std::string& what);
    ~ItemTypeException() override;
};
// No container, a container shorter than its header and items, an index outside NumItems, a
// string item without its terminating zero, or values a container cannot hold.
class QARN_TWAIN_API DataException : public CapabilityException {
public:
    explicit DataException(const std::string& what);
    ~DataException() override;
};

// ---- Item types -------------------------------------------------------------------------------

using Int8 = std::int8_t;
using UInt8 = std::uint8_t;
using Int16 = std::int16_t;
using UInt16 = std::uint16_t;
using Int32 = std::int32_t;
using UInt32 = std::uint32_t;

// TW_BOOL: any non-zero word is true; the word itself is kept.
class Bool {
public:
    constexpr Bool(bool value = false) : raw_(value ? 1 : 0) {}
    static constexpr Bool fromRaw(TW_BOOL raw) {
        Bool b;
        b.raw_ = raw;
        return b;
    }
    constexpr TW_BOOL raw() const { return raw_; }
    constexpr operator bool() const { return raw_ != 0; }

private:
    TW_BOOL raw_;
};

// TW_FIX32: Whole + Frac / 65536, from -32768 to 32767 + 65535/65536.
class Fix32 {
public:
    constexpr Fix32() = default;
    constexpr Fix32(TW_INT16 whole, TW_UINT16 frac) : whole_(whole), frac_(frac) {}
    // The nearest value (halves away from zero); beyond the range the nearest end; NaN is 0.
    explicit Fix32(double value) : Fix32(fromDouble(value)) {}
    constexpr Fix32(const TW_FIX32& tw) : whole_(tw.Whole), frac_(tw.Frac) {}

    QARN_TWAIN_API static Fix32 fromDouble(double value) noexcept;
    static constexpr Fix32 fromRaw(TW_INT32 raw) {
        return Fix32(static_cast<TW_INT16>(raw >> 16), static_cast<TW_UINT16>(raw & 0xffff));
    }

    constexpr TW_INT16 whole() const { return whole_; }
    constexpr TW_UINT16 frac() const { return frac_; }
    // Whole * 65536 + Frac.
    constexpr TW_INT32 raw() const {
        return static_cast<TW_INT32>(
            static_cast<std::uint32_t>(static_cast<std::uint16_t>(whole_)) << 16 | frac_);
    }
    constexpr double toDouble() const { return whole_ + frac_ / 65536.0; }
    constexpr float toFloat() const { return static_cast<float>(toDouble()); }
    constexpr explicit operator double() const { return toDouble(); }
    constexpr explicit operator float() const { return toFloat(); }
    TW_FIX32 toTw() const {
        TW_FIX32 tw;
        tw.Whole = whole_;
        tw.Frac = frac_;
        return tw;
    }

    constexpr bool operator==(const Fix32& o) const {
        return whole_ == o.whole_ && frac_ == o.frac_;
    }
    constexpr bool operator!=(const Fix32& o) const { return !(*this == o); }

private:
    TW_INT16 whole_ = 0;
    TW_UINT16 frac_ = 0;
};

struct Frame {
    Fix32 left, top, right, bottom;

    constexpr Frame() = default;
    constexpr Frame(Fix32 l, Fix32 t, Fix32 r, Fix32 b) : left(l), top(t), right(r), bottom(b) {}
    constexpr bool operator==(const Frame& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    constexpr bool operator!=(const Frame& o) const { return !(*this == o); }
};

// A TW_HANDLE item. The kit copies it and never frees or replaces the handle it names.
class Handle {
public:
    constexpr Handle(TW_HANDLE raw = nullptr) : raw_(raw) {}
    constexpr TW_HANDLE raw() const { return raw_; }
    constexpr bool operator==(const Handle& o) const { return raw_ == o.raw_; }
    constexpr bool operator!=(const Handle& o) const { return !(*this == o); }

private:
    TW_HANDLE raw_;
};

// ---- Text in the process's ANSI code page ----------------------------------------------------

// UTF-8 to the ANSI code page (LumoBase_GetAnsiCodePage). Invalid UTF-8 and characters the code
// page lacks become '?' (U+FFFD under UTF-8), as the system conversion does. At most maxBytes
// bytes of whole characters: a character that no longer fits ends the text.
QARN_TWAIN_API std::string utf8ToAnsi(std::string_view utf8, std::size_t maxBytes = SIZE_MAX);
// ANSI code page to UTF-8; bytes the code page cannot read (a cut double-byte character among
// them) become U+FFFD.
QARN_TWAIN_API std::string ansiToUtf8(std::string_view ansi);
// The longest start of an ANSI text of at most maxBytes bytes that ends between characters.
QARN_TWAIN_API std::size_t ansiFit(std::string_view ansi, std::size_t maxBytes);

// TW_STR32 ... TW_STR1024: at most MaxLength text bytes in a zero-filled field of Storage bytes.
template <std::size_t MaxLength, std::size_t Storage>
class Str {
public:
    static constexpr std::size_t maxLength = MaxLength;
    static constexpr std::size_t storage = Storage;

    Str() { std::memset(data_, 0, Storage); }
    // ANSI bytes up to the first zero, cut between characters to MaxLength bytes; the rest of
    // the field is zero.
    static Str fromAnsi(std::string_view ansi) {
        Str s;
        ansi = ansi.substr(0, ansi.find('\0'));
        std::size_t n = ansiFit(ansi, MaxLength);
        std::memcpy(s.data_, ansi.data(), n);
        return s;
    }
    // UTF-8 text up to the first zero in the ANSI code page, cut between characters to
    // MaxLength bytes; the rest of the field is zero.
    static Str fromUtf8(std::string_view utf8) {
        Str s;
        utf8 = utf8.substr(0, utf8.find('\0'));
        std::string ansi = utf8ToAnsi(utf8, MaxLength);
        std::memcpy(s.data_, ansi.data(), ansi.size());
        return s;
    }
    // The field as it lies in a TWAIN record; the text ends at the first zero within Storage.
    static Str fromField(const char (&field)[Storage]) {
        Str s;
        std::memcpy(s.data_, field, Storage);
        return s;
    }

    // The ANSI bytes up to the first zero (all of the field when it has none).
    std::string_view ansi() const {
        const void* nul = std::memchr(data_, 0, Storage);
        return std::string_view(
            data_, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - data_) : Storage);
    }
    std::string toUtf8() const { return ansiToUtf8(ansi()); }
    bool terminated() const { return std::memchr(data_, 0, Storage) != nullptr; }
    const char* data() const { return data_; }
    // Writes the whole field, zero-filled behind the text.
    void copyTo(char (&field)[Storage]) const { std::memcpy(field, data_, Storage); }

    bool operator==(const Str& o) const { return std::memcmp(data_, o.data_, Storage) == 0; }
    bool operator!=(const Str& o) const { return !(*this == o); }

private:
    char data_[Storage];
};

using Str32 = Str<32, sizeof(TW_STR32)>;
using Str64 = Str<64, sizeof(TW_STR64)>;
using Str128 = Str<128, sizeof(TW_STR128)>;
using Str255 = Str<255, sizeof(TW_STR255)>;
using Str1024 = Str<1024, sizeof(TW_STR1024)>;

// The item type of each C++ item type, and whether it fits the 32-bit fields of a one value's
// Item and of a range.
template <class T>
struct ItemTraits;
#define QARN_TWAIN_ITEM(T, tag, small)                  \
    template <>                                         \
    struct ItemTraits<T> {                              \
        static constexpr ItemType type = ItemType::tag; \
        static constexpr bool fitsInWord = small;       \
    }
QARN_TWAIN_ITEM(Int8, Int8, true);
QARN_TWAIN_ITEM(Int16, Int16, true);
QARN_TWAIN_ITEM(Int32, Int32, true);
QARN_TWAIN_ITEM(UInt8, UInt8, true);
QARN_TWAIN_ITEM(UInt16, UInt16, true);
QARN_TWAIN_ITEM(UInt32, UInt32, true);
QARN_TWAIN_ITEM(Bool, Bool, true);
QARN_TWAIN_ITEM(Fix32, Fix32, true);
QARN_TWAIN_ITEM(Frame, Frame, false);
QARN_TWAIN_ITEM(Str32, Str32, false);
QARN_TWAIN_ITEM(Str64, Str64, false);
QARN_TWAIN_ITEM(Str128, Str128, false);
QARN_TWAIN_ITEM(Str255, Str255, false);
QARN_TWAIN_ITEM(Str1024, Str1024, false);
QARN_TWAIN_ITEM(Handle, Handle, false);
#undef QARN_TWAIN_ITEM

static_assert(sizeof(Bool) == 2 && sizeof(Fix32) == 4 && sizeof(Frame) == 16, "item layouts");
static_assert(sizeof(Str32) == 34 && sizeof(Str255) == 256 && sizeof(Str1024) == 1026,
              "string item layouts");
static_assert(sizeof(Handle) == 8, "handle item layout");

// Values of a read enumeration or range.
template <class T>
struct EnumerationValues {
    std::vector<T> items;
    TW_UINT32 currentIndex = 0;
    TW_UINT32 defaultIndex = 0;
};
template <class T>
struct RangeValues {
    T min{}, max{}, step{}, defaultValue{}, currentValue{};
};

// ---- Capability -------------------------------------------------------------------------------

class Capability;

namespace detail {

// A locked container, every read of which is bounded by the container's known length.
class QARN_TWAIN_API ContainerView {
public:
    explicit ContainerView(const Capability& cap);  // DataException without a container
    ~ContainerView();
    ContainerView(const ContainerView&) = delete;
    ContainerView& operator=(const ContainerView&) = delete;

    ConType kind() const { return kind_; }
    ItemType itemType() const;
    void expectKind(ConType kind) const;       // ContainerException
    void expectItemType(ItemType type) const;  // ItemTypeException
    // count bytes at offset; DataException when they are not all inside the container.
    const unsigned char* bytes(std::size_t offset, std::size_t count) const;
    TW_UINT32 word(std::size_t offset) const;
    // The start of NumItems items of itemBytes each at itemsOffset, all inside the container.
    const unsigned char* items(std::size_t itemsOffset, TW_UINT32 numItems,
                               std::size_t itemBytes) const;

private:
    MemoryOps* memory_;
    TW_HANDLE handle_;
    const unsigned char* data_;
    std::size_t length_;
    ConType kind_;
};

// A new container of the given length, zero-filled and locked until commit or destruction.
class QARN_TWAIN_API ContainerBuilder {
public:
    ContainerBuilder(MemoryOps& memory, std::size_t length);  // std::bad_alloc on failure
    ~ContainerBuilder();  // frees the container unless committed
    ContainerBuilder(const ContainerBuilder&) = delete;
    ContainerBuilder& operator=(const ContainerBuilder&) = delete;

    unsigned char* data() { return data_; }
    void putWord16(std::size_t offset, TW_UINT16 value);
    void putWord32(std::size_t offset, TW_UINT32 value);
    TW_HANDLE commit();  // unlocks and hands the handle on

private:
    MemoryOps& memory_;
    TW_HANDLE handle_;
    unsigned char* data_;
};

template <class T>
void checkItem(const T& item) {
    if constexpr (std::is_same_v<T, Str32> || std::is_same_v<T, Str64> ||
                  std::is_same_v<T, Str128> || std::is_same_v<T, Str255> ||
                  std::is_same_v<T, Str1024>) {
        if (!item.terminated()) throw DataException("string item without its terminating zero");
    }
}

template <class T>
T decode(const unsigned char* p) {
    T value;
    std::memcpy(static_cast<void*>(&value), p, sizeof(T));
    checkItem(value);
    return value;
}

template <class T>
TW_UINT32 toWord(const T& value) {
    static_assert(ItemTraits<T>::fitsInWord, "the item type does not fit a 32-bit field");
    TW_UINT32 word = 0;
    std::memcpy(&word, static_cast<const void*>(&value), sizeof(T));
    return word;
}

template <class T>
T fromWord(TW_UINT32 word) {
    static_assert(ItemTraits<T>::fitsInWord, "the item type does not fit a 32-bit field");
    T value;
    std::memcpy(static_cast<void*>(&value), &word, sizeof(T));
    return value;
}

// Container offsets, as TWAIN lays them out.
constexpr std::size_t kOneValueItem = offsetof(TW_ONEVALUE, Item);
constexpr std::size_t kArrayNumItems = offsetof(TW_ARRAY, NumItems);
constexpr std::size_t kArrayItems = offsetof(TW_ARRAY, ItemList);
constexpr std::size_t kEnumNumItems = offsetof(TW_ENUMERATION, NumItems);
constexpr std::size_t kEnumCurrent = offsetof(TW_ENUMERATION, CurrentIndex);
constexpr std::size_t kEnumDefault = offsetof(TW_ENUMERATION, DefaultIndex);
constexpr std::size_t kEnumItems = offsetof(TW_ENUMERATION, ItemList);

template <class T>
constexpr std::size_t oneValueLength() {
    // Small items lie in the 32-bit Item; larger ones follow the item type at once.
    return ItemTraits<T>::fitsInWord ? sizeof(TW_ONEVALUE) : kOneValueItem + sizeof(T);
}

QARN_TWAIN_API std::size_t itemsLength(std::size_t header, std::size_t count, std::size_t each);

}  // namespace detail

// A TW_CAPABILITY and its container. Built by the factories, a capability owns its container and
// frees it when replaced or destroyed, unless handed on with release(). Wrapped around an
// application's record (fromRequest), it reads the application's container in place and never
// frees it, not even when a reply replaces it.
class QARN_TWAIN_API Capability {
public:
    Capability() = default;
    ~Capability();
    Capability(Capability&& other) noexcept;
    Capability& operator=(Capability&& other) noexcept;
    Capability(const Capability&) = delete;
    Capability& operator=(const Capability&) = delete;

    // The record that arrived with a request. Its container stays the application's.
    static Capability fromRequest(const TW_CAPABILITY& record, MemoryOps& memory);
    static Capability fromRequest(const TW_CAPABILITY& record);

    CapType type() const { return type_; }
    TW_UINT16 id() const { return static_cast<TW_UINT16>(type_); }
    void setType(CapType type) { type_ = type; }
    ConType container() const { return container_; }
    TW_HANDLE handle() const { return handle_; }
    bool ownsContainer() const { return owned_; }
    MemoryOps& memory() const { return *memory_; }
    // The container's item type; DataException without a container.
    ItemType itemType() const;

    // The record as it stands; the container stays this capability's.
    TW_CAPABILITY record() const;
    // The record, with the container handed to the receiver (an application frees it).
    TW_CAPABILITY release();

    // ---- Building (std::bad_alloc when the memory service has no room) ----
    template <class T>
    static Capability createOneValue(CapType cap, const T& value) {
        return createOneValue(cap, value, defaultMemory());
    }
    template <class T>
    static Capability createOneValue(CapType cap, const T& value, MemoryOps& memory) {
        detail::checkItem(value);
        detail::ContainerBuilder b(memory, detail::oneValueLength<T>());
        b.putWord16(0, static_cast<TW_UINT16>(ItemTraits<T>::type));
        std::memcpy(b.data() + detail::kOneValueItem, static_cast<const void*>(&value), sizeof(T));
        return Capability(cap, ConType::OneValue, b.commit(), memory);
    }

    // DataException for an empty list or an index outside it.
    template <class T>
    static Capability createEnumeration(CapType cap, const std::vector<T>& items,
                                        TW_UINT32 currentIndex = 0, TW_UINT32 defaultIndex = 0) {
        return createEnumeration(cap, items, currentIndex, defaultIndex, defaultMemory());
    }
    template <class T>
    static Capability createEnumeration(CapType cap, const std::vector<T>& items,
                                        TW_UINT32 currentIndex, TW_UINT32 defaultIndex,
                                        MemoryOps& memory) {
        if (currentIndex >= items.size() || defaultIndex >= items.size())
            throw DataException("enumeration index outside its items");
        for (const T& item : items) detail::checkItem(item);
        detail::ContainerBuilder b(
            memory, detail::itemsLength(detail::kEnumItems, items.size(), sizeof(T)));
        b.putWord16(0, static_cast<TW_UINT16>(ItemTraits<T>::type));
        b.putWord32(detail::kEnumNumItems, static_cast<TW_UINT32>(items.size()));
        b.putWord32(detail::kEnumCurrent, currentIndex);
        b.putWord32(detail::kEnumDefault, defaultIndex);
        if (!items.empty())
            std::memcpy(b.data() + detail::kEnumItems, static_cast<const void*>(items.data()),
                        items.size() * sizeof(T));
        return Capability(cap, ConType::Enumeration, b.commit(), memory);
    }

    template <class T>
    static Capability createRange(CapType cap, T min, T max, T step, T current, T defaultValue) {
        return createRange(cap, min, max, step, current, defaultValue, defaultMemory());
    }
    template <class T>
    static Capability createRange(CapType cap, T min, T max, T step, T current, T defaultValue,
                                  MemoryOps& memory) {
        detail::ContainerBuilder b(memory, sizeof(TW_RANGE));
        b.putWord16(0, static_cast<TW_UINT16>(ItemTraits<T>::type));
        b.putWord32(offsetof(TW_RANGE, MinValue), detail::toWord(min));
        b.putWord32(offsetof(TW_RANGE, MaxValue), detail::toWord(max));
        b.putWord32(offsetof(TW_RANGE, StepSize), detail::toWord(step));
        b.putWord32(offsetof(TW_RANGE, DefaultValue), detail::toWord(defaultValue));
        b.putWord32(offsetof(TW_RANGE, CurrentValue), detail::toWord(current));
        return Capability(cap, ConType::Range, b.commit(), memory);
    }

    template <class T>
    static Capability createArray(CapType cap, const std::vector<T>& items) {
        return createArray(cap, items, defaultMemory());
    }
    template <class T>
    static Capability createArray(CapType cap, const std::vector<T>& items, MemoryOps& memory) {
        for (const T& item : items) detail::checkItem(item);
        detail::ContainerBuilder b(
            memory, detail::itemsLength(detail::kArrayItems, items.size(), sizeof(T)));
        b.putWord16(0, static_cast<TW_UINT16>(ItemTraits<T>::type));
        b.putWord32(detail::kArrayNumItems, static_cast<TW_UINT32>(items.size()));
        if (!items.empty())
            std::memcpy(b.data() + detail::kArrayItems, static_cast<const void*>(items.data()),
                        items.size() * sizeof(T));
        return Capability(cap, ConType::Array, b.commit(), memory);
    }

    // ---- Reading: ContainerException for another kind, ItemTypeException for another item
    // type, DataException for a missing, short or inconsistent container ----
    template <class T>
    T oneValue() const {
        detail::ContainerView v(*this);
        v.expectKind(ConType::OneValue);
        v.expectItemType(ItemTraits<T>::type);
        return detail::decode<T>(v.bytes(detail::kOneValueItem, sizeof(T)));
    }

    template <class T>
    EnumerationValues<T> enumeration() const {
        detail::ContainerView v(*this);
        v.expectKind(ConType::Enumeration);
        v.expectItemType(ItemTraits<T>::type);
        EnumerationValues<T> out;
        TW_UINT32 n = v.word(detail::kEnumNumItems);
        out.currentIndex = v.word(detail::kEnumCurrent);
        out.defaultIndex = v.word(detail::kEnumDefault);
        const unsigned char* p = v.items(detail::kEnumItems, n, sizeof(T));
        out.items.reserve(n);
        for (TW_UINT32 i = 0; i < n; ++i) out.items.push_back(detail::decode<T>(p + i * sizeof(T)));
        return out;
    }

    template <class T>
    RangeValues<T> range() const {
        detail::ContainerView v(*this);
        v.expectKind(ConType::Range);
        v.expectItemType(ItemTraits<T>::type);
        RangeValues<T> out;
        out.min = detail::fromWord<T>(v.word(offsetof(TW_RANGE, MinValue)));
        out.max = detail::fromWord<T>(v.word(offsetof(TW_RANGE, MaxValue)));
        out.step = detail::fromWord<T>(v.word(offsetof(TW_RANGE, StepSize)));
        out.defaultValue = detail::fromWord<T>(v.word(offsetof(TW_RANGE, DefaultValue)));
        out.currentValue = detail::fromWord<T>(v.word(offsetof(TW_RANGE, CurrentValue)));
        return out;
    }

    template <class T>
    std::vector<T> array() const {
        detail::ContainerView v(*this);
        v.expectKind(ConType::Array);
        v.expectItemType(ItemTraits<T>::type);
        TW_UINT32 n = v.word(detail::kArrayNumItems);
        const unsigned char* p = v.items(detail::kArrayItems, n, sizeof(T));
        std::vector<T> out;
        out.reserve(n);
        for (TW_UINT32 i = 0; i < n; ++i) out.push_back(detail::decode<T>(p + i * sizeof(T)));
        return out;
    }

    // The current value of a request: the item of a one value, the item at CurrentIndex of an
    // enumeration (DataException when CurrentIndex >= NumItems), or a range's CurrentValue;
    // any kind outside `kinds` is a ContainerException.
    template <class T>
    T currentItem(std::initializer_list<ConType> kinds = {ConType::OneValue, ConType::Enumeration,
                                                          ConType::Range}) const {
        detail::ContainerView v(*this);
        bool accepted = false;
        for (ConType k : kinds) accepted = accepted || k == v.kind();
        if (!accepted)
            throw ContainerException("the request's container kind is not accepted here");
        v.expectItemType(ItemTraits<T>::type);
        switch (v.kind()) {
            case ConType::OneValue:
                return detail::decode<T>(v.bytes(detail::kOneValueItem, sizeof(T)));
            case ConType::Enumeration: {
                TW_UINT32 n = v.word(detail::kEnumNumItems);
                TW_UINT32 current = v.word(detail::kEnumCurrent);
                if (current >= n) throw DataException("CurrentIndex outside NumItems");
                const unsigned char* p = v.items(detail::kEnumItems, n, sizeof(T));
                return detail::decode<T>(p + std::size_t(current) * sizeof(T));
            }
            case ConType::Range:
                if constexpr (ItemTraits<T>::fitsInWord)
                    return detail::fromWord<T>(v.word(offsetof(TW_RANGE, CurrentValue)));
                else
                    throw ItemTypeException("a range cannot hold this item type");
            default:
                throw ContainerException("an array has no current item");
        }
    }

    // The memory service factories use when given none: the process's handle table until a
    // source installs its manager's entry points. Process-wide.
    static MemoryOps& defaultMemory();
    static void setDefaultMemory(MemoryOps* memory);  // null restores the handle table

private:
    Capability(CapType type, ConType container, TW_HANDLE handle, MemoryOps& memory)
        : type_(type), container_(container), handle_(handle), owned_(true), memory_(&memory) {}
    void dispose() noexcept;

    CapType type_ = static_cast<CapType>(0);
    ConType container_ = ConType::DontCare;
    TW_HANDLE handle_ = nullptr;
    bool owned_ = false;
    MemoryOps* memory_ = &processMemory();
};

}  // namespace qarn::twain

#endif
