// OFD packages. The writer keeps each part in a temporary file until the archive is written at
// close; its XML is tinyxml2's printed form with CR LF line ends. Each page takes a block of ten
// object IDs (page, image resource, layer, image object), widened by the text objects of a page
// with a text layer, so that a document without text keeps the IDs 10 n + 1 to 10 n + 4. The
// reader follows only the layout the writer makes, and refuses part names that would leave the
// package.
#include <strings.h>
#include <sys/stat.h>
#include <tinyxml2.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "common.h"
#include "document_format.h"
#include "file_io.h"
#include "jpeg_codec.h"
#include "ofd_codec.h"

struct LumoOfdImageWriterRecord {
    zip_t* archive = nullptr;
    std::vector<std::string> temporary;
    LumoUInt pages = 0;
    std::vector<LumoUInt> page_ids;  // the first ID of each page's block
    LumoUInt next_id = 0;            // where the next page's block starts
    LumoUInt font_id = 0;            // the text layers' font, once a page has one
    ~LumoOfdImageWriterRecord() {
        if (archive) zip_discard(archive);
        for (const std::string& t : temporary) LumoBase_DeleteFile(t.c_str());
    }
};

struct LumoOfdReaderRecord {
    zip_t* archive = nullptr;
    // The bytes of the package file: no entry holds more, whatever its directory claims.
    uint64_t file_bytes = 0;
    std::vector<std::string> pages;
    ~LumoOfdReaderRecord() {
        if (archive) zip_discard(archive);
    }
};

namespace qarn::imgfmt::ofd {
namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

constexpr const char* kNamespace = "http://www.ofdspec.org/2016";
// Part names are built in 128 bytes.
constexpr size_t kMaxPartName = 127;
// A deflated entry expands at most about 1032 times; an entry claiming more is forged.
constexpr uint64_t kMaxExpansion = 1032;
constexpr uint64_t kMaxPartBytes = uint64_t(1) << 30;
// The XML parts the reader follows (a page's content, the document and its resources) are a few
// kilobytes as a writer makes them; one beyond this is not read.
constexpr uint64_t kMaxXmlBytes = uint64_t(16) << 20;

std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string format_text(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

XMLElement* add(XMLDocument* doc, tinyxml2::XMLNode* parent, const char* name,
                const char* text = nullptr) {
    XMLElement* e = doc->NewElement(name);
    if (text) e->SetText(text);
    parent->InsertEndChild(e);
    return e;
}

XMLElement* root(XMLDocument* doc, const char* name) {
    XMLElement* e = add(doc, doc, name);
    e->SetAttribute("xmlns:ofd", kNamespace);
    return e;
}

// tinyxml2's printed form, lines ended by CR LF.
std::string printed(const XMLDocument& doc) {
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    std::string out;
    for (const char* c = printer.CStr(); *c; ++c) {
        if (*c == '\n') out.push_back('\r');
        out.push_back(*c);
    }
    return out;
}

LumoUInt new_temporary(std::string* path) {
    char name[1024];
    if (LumoBase_GetTmpFileName(nullptr, name, sizeof name) != LUMO_OK) return LUMO_ERR_FAIL;
    *path = name;
    return LUMO_OK;
}

// Adds the file under the entry name; on success the writer deletes it after the archive.
LumoUInt add_file(LumoOfdImageWriter w, const std::string& file, const std::string& entry,
                  bool utf8Name) {
    zip_source_t* source = zip_source_file(w->archive, file.c_str(), 0, -1);
    zip_flags_t flags = ZIP_FL_OVERWRITE | (utf8Name ? ZIP_FL_ENC_UTF_8 : 0);
    if (!source || zip_file_add(w->archive, entry.c_str(), source, flags) < 0) {
        if (source) zip_source_free(source);
        LumoBase_DeleteFile(file.c_str());
        return LUMO_ERR_FORMAT_LIBRARY;
    }
    w->temporary.push_back(file);
    return LUMO_OK;
}

LumoUInt add_xml(LumoOfdImageWriter w, const XMLDocument& doc, const std::string& entry) {
    std::string file;
    if (LumoUInt rc = new_temporary(&file)) return rc;
    const std::string text = printed(doc);
    FILE* f = std::fopen(file.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        LumoBase_DeleteFile(file.c_str());
        return LUMO_ERR_FORMAT_LIBRARY;
    }
    return add_file(w, file, entry, true);
}

LumoUInt add_ofd_xml(LumoOfdImageWriter w) {
    char uuid[64] = {};
    if (LumoBase_GetUuid(uuid, sizeof uuid) != LUMO_OK) return LUMO_ERR_FAIL;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[64] = {};
    std::strftime(date, sizeof date, "%m/%d/%y %H:%M:%S", &local);
    XMLDocument doc;
    XMLElement* ofd = root(&doc, "ofd:OFD");
    ofd->SetAttribute("DocType", "OFD");
    ofd->SetAttribute("Version", "1.0");
    XMLElement* body = add(&doc, ofd, "ofd:DocBody");
    add(&doc, body, "ofd:DocRoot", "Doc_0/Document.xml");
    XMLElement* info = add(&doc, body, "ofd:DocInfo");
    add(&doc, info, "ofd:DocID", uuid);
    add(&doc, info, "ofd:CreationDate", date);
    add(&doc, info, "ofd:ModDate", date);
    add(&doc, info, "ofd:Creator", "ofd");
    add(&doc, info, "ofd:CreatorVersion", "1.0.0");
    return add_xml(w, doc, "OFD.xml");
}

// Written at open without fonts, and again at close with the text layers' font when a page has
// one: the entry keeps its place in the package.
LumoUInt add_public_res_xml(LumoOfdImageWriter w) {
    XMLDocument doc;
    XMLElement* res = root(&doc, "ofd:Res");
    res->SetAttribute("BaseLoc", "Res");
    XMLElement* fonts = add(&doc, res, "ofd:Fonts");
    if (w->font_id) {
        XMLElement* font = add(&doc, fonts, "ofd:Font");
        font->SetAttribute("ID", format_text("%u", w->font_id).c_str());
        font->SetAttribute("FontName", "宋体");
        font->SetAttribute("FamilyName", "宋体");
    }
    return add_xml(w, doc, "Doc_0/PublicRes.xml");
}

// A word's text as XML can hold it: control characters, which XML 1.0 refuses, become spaces;
// the count of characters it has.
std::string xml_text(const char* text, size_t* characters) {
    std::string out;
    *characters = 0;
    for (const char* c = text; *c; ++c) {
        const unsigned char b = static_cast<unsigned char>(*c);
        out.push_back(b < 0x20 ? ' ' : *c);
        if ((b & 0xC0) != 0x80) ++*characters;
    }
    return out;
}

bool blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// Page geometry: millimetres per pixel across and down.
struct page_scale {
    float x, y;
};

// One invisible text object per word, its glyphs spread evenly over the word's box with the
// baseline at the box's foot; returns the last ID taken.
LumoUInt add_text_layer(XMLDocument* doc, XMLElement* content, LumoOfdImageWriter w, LumoUInt id,
                        const page_scale& scale, const LumoOfdTextWord* words, LumoUInt count) {
    XMLElement* layer = nullptr;
    for (LumoUInt i = 0; i < count; ++i) {
        const LumoOfdTextWord& word = words[i];
        if (!word.text || word.right <= word.left || word.bottom <= word.top) continue;
        size_t characters = 0;
        const std::string text = xml_text(word.text, &characters);
        if (blank(text)) continue;
        if (!layer) {
            layer = add(doc, content, "ofd:Layer");
            layer->SetAttribute("ID", format_text("%u", ++id).c_str());
            layer->SetAttribute("Type", "Body");
            if (!w->font_id) w->font_id = ++id;
        }
        const float left = float(word.left) * scale.x, top = float(word.top) * scale.y;
        const float width = float(word.right - word.left) * scale.x;
        const float height = float(word.bottom - word.top) * scale.y;
        XMLElement* object = add(doc, layer, "ofd:TextObject");
        object->SetAttribute("ID", format_text("%u", ++id).c_str());
        object->SetAttribute("Boundary",
                             format_text("%f %f %f %f", left, top, width, height).c_str());
        object->SetAttribute("Font", format_text("%u", w->font_id).c_str());
        object->SetAttribute("Size", format_text("%f", height).c_str());
        object->SetAttribute("Fill", "false");
        XMLElement* code = add(doc, object, "ofd:TextCode", text.c_str());
        code->SetAttribute("X", "0");
        code->SetAttribute("Y", format_text("%f", height).c_str());
        if (characters > 1)
            code->SetAttribute(
                "DeltaX",
                format_text("g %zu %f", characters - 1, width / float(characters)).c_str());
    }
    return id;
}

// The page's content; returns the last ID it takes.
LumoUInt add_page_xml(LumoOfdImageWriter w, LumoUInt n, LumoUInt base, float width, float height,
                      const page_scale& scale, const LumoOfdTextWord* words, LumoUInt count,
                      LumoUInt* last) {
    const std::string folder = format_text("Doc_0/Pages/Page_%u", n);
    zip_dir_add(w->archive, folder.c_str(), ZIP_FL_ENC_UTF_8);
    const std::string box = format_text("0.000000 0.000000 %f %f", width, height);
    XMLDocument doc;
    XMLElement* page = root(&doc, "ofd:Page");
    XMLElement* area = add(&doc, page, "ofd:Area");
    add(&doc, area, "ofd:PhysicalBox", box.c_str());
    XMLElement* content = add(&doc, page, "ofd:Content");
    XMLElement* layer = add(&doc, content, "ofd:Layer");
    layer->SetAttribute("ID", format_text("%u", base + 3).c_str());
    layer->SetAttribute("Type", "Background");
    XMLElement* object = add(&doc, layer, "ofd:ImageObject");
    object->SetAttribute("ID", format_text("%u", base + 4).c_str());
    object->SetAttribute("Boundary", box.c_str());
    object->SetAttribute("ResourceID", format_text("%u", base + 2).c_str());
    object->SetAttribute("CTM", format_text("%f 0 0 %f 0 0", width, height).c_str());
    *last = add_text_layer(&doc, content, w, base + 4, scale, words, count);
    return add_xml(w, doc, folder + "/Content.xml");
}

LumoUInt add_document_xml(LumoOfdImageWriter w) {
    XMLDocument doc;
    XMLElement* document = root(&doc, "ofd:Document");
    XMLElement* common = add(&doc, document, "ofd:CommonData");
    add(&doc, common, "ofd:MaxUnitID", format_text("%u", w->next_id + 2).c_str());
    XMLElement* area = add(&doc, common, "ofd:PageArea");
    add(&doc, area, "ofd:PhysicalBox",
        format_text("0.000000 0.000000 %f %f", 210.0, 297.0).c_str());
    add(&doc, common, "ofd:PublicRes", "PublicRes.xml");
    add(&doc, common, "ofd:DocumentRes", "DocumentRes.xml");
    XMLElement* pages = add(&doc, document, "ofd:Pages");
    for (LumoUInt i = 0; i < w->pages; ++i) {
        XMLElement* page = add(&doc, pages, "ofd:Page");
        page->SetAttribute("ID", format_text("%u", w->page_ids[i] + 1).c_str());
        page->SetAttribute("BaseLoc", format_text("Pages/Page_%u/Content.xml", i).c_str());
    }
    return add_xml(w, doc, "Doc_0/Document.xml");
}

LumoUInt add_document_res_xml(LumoOfdImageWriter w) {
    XMLDocument doc;
    XMLElement* res = root(&doc, "ofd:Res");
    res->SetAttribute("BaseLoc", "Res");
    XMLElement* media = add(&doc, res, "ofd:MultiMedias");
    for (LumoUInt i = 0; i < w->pages; ++i) {
        XMLElement* m = add(&doc, media, "ofd:MultiMedia");
        m->SetAttribute("Type", "Image");
        m->SetAttribute("ID", format_text("%u", w->page_ids[i] + 2).c_str());
        add(&doc, m, "ofd:MediaFile", format_text("image_%u.jpg", i).c_str());
    }
    return add_xml(w, doc, "Doc_0/DocumentRes.xml");
}

bool folder_writable(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

LumoUInt open_writer(const char* path, LumoOfdImageWriter* writer) {
    if (!path || !writer) return LUMO_ERR_INVALID_ARG;
    auto w = std::unique_ptr<LumoOfdImageWriterRecord>(new (std::nothrow) LumoOfdImageWriterRecord);
    if (!w) return LUMO_ERR_NO_MEMORY;
    const std::string file = native_path(path);
    int error = 0;
    // libzip writes the archive beside the path and renames it into place at close.
    if (!folder_writable(file) ||
        !(w->archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error))) {
        log_error("LumoOfdImageWriterImpl::Open: zip_open fail, %s", path);
        return LUMO_ERR_FILE_ACCESS;
    }
    for (const char* folder : {"Doc_0", "Doc_0/Pages", "Doc_0/Res"})
        zip_dir_add(w->archive, folder, ZIP_FL_ENC_UTF_8);
    if (LumoUInt rc = add_ofd_xml(w.get())) return rc;
    if (LumoUInt rc = add_public_res_xml(w.get())) return rc;
    *writer = w.release();
    return LUMO_OK;
}

LumoUInt add_page(LumoOfdImageWriter writer, LumoImage image, const LumoJpegSaveInfo* info,
                  const LumoOfdTextWord* words, LumoUInt wordCount) {
    if (!writer || (wordCount && !words)) return LUMO_ERR_INVALID_ARG;
    if (!writer->archive) return LUMO_ERR_FAIL;
    const LumoUInt n = writer->pages;
    std::string file;
    if (LumoUInt rc = new_temporary(&file)) return rc;
    if (LumoUInt rc = jpeg::save(image, info, file.c_str())) {
        LumoBase_DeleteFile(file.c_str());
        return rc;
    }
    if (LumoUInt rc = add_file(writer, file, format_text("Doc_0/Res/image_%u.jpg", n), false))
        return rc;
    LumoUInt xDpi = 0, yDpi = 0;
    LumoBase_GetImageDpi(image, &xDpi, &yDpi);
    if (info && info->densityUnit == 1) {
        xDpi = info->xDensity, yDpi = info->yDensity;
    } else if (info && info->densityUnit == 2) {
        xDpi = dpcm_to_dpi(info->xDensity), yDpi = dpcm_to_dpi(info->yDensity);
    }
    LumoImageInfo ii;
    LumoBase_GetImageInfo(image, &ii);
    const page_scale scale{xDpi ? 25.4f / float(xDpi) : 0.0f, yDpi ? 25.4f / float(yDpi) : 0.0f};
    const float width = xDpi ? float(ii.width) * 25.4f / float(xDpi) : 0.0f;
    const float height = yDpi ? float(ii.height) * 25.4f / float(yDpi) : 0.0f;
    const LumoUInt base = writer->next_id;
    LumoUInt last = base;
    if (LumoUInt rc = add_page_xml(writer, n, base, width, height, scale, words, wordCount, &last))
        return rc;
    writer->page_ids.push_back(base);
    writer->next_id = (last / 10 + 1) * 10;
    ++writer->pages;
    return LUMO_OK;
}

LumoUInt close_writer(LumoOfdImageWriter writer) {
    if (!writer) return LUMO_ERR_INVALID_ARG;
    if (!writer->archive) return LUMO_ERR_FAIL;
    LumoUInt rc = add_document_xml(writer);
    if (rc == LUMO_OK) rc = add_document_res_xml(writer);
    if (rc == LUMO_OK && writer->font_id) rc = add_public_res_xml(writer);
    if (zip_close(writer->archive) == 0) {
        writer->archive = nullptr;
    } else {
        log_error("LumoOfdImageWriterImpl::Close: zip_close fail, %s",
                  zip_strerror(writer->archive));
        rc = LUMO_ERR_FILE_ACCESS;
    }
    delete writer;  // discards an archive that could not be written, deletes the temporary files
    return rc;
}

LumoUInt save(LumoImage image, const LumoJpegSaveInfo* info, const char* path) {
    if (!path) return LUMO_ERR_INVALID_ARG;
    LumoOfdImageWriter writer = nullptr;
    if (LumoUInt rc = open_writer(path, &writer)) return rc;
    LumoUInt rc = add_page(writer, image, info);
    LumoUInt closed = close_writer(writer);
    return rc ? rc : closed;
}

namespace {

// A part name read from a package must stay inside it and fit the name buffers.
bool inside_package(const std::string& name) {
    if (name.empty() || name.size() > kMaxPartName || name[0] == '/' ||
        name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// The entry's index and size (and the bytes the package holds for it), when its name stays
// inside the package and its size is one the package can hold.
LumoUInt find_entry(LumoOfdReader r, const std::string& name, zip_uint64_t* index, uint64_t* size,
                    uint64_t* held = nullptr) {
    if (!inside_package(name)) return LUMO_ERR_FORMAT_LIBRARY;
    zip_int64_t found = zip_name_locate(r->archive, name.c_str(), ZIP_FL_NOCASE);
    zip_stat_t st;
    if (found < 0 || zip_stat_index(r->archive, zip_uint64_t(found), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_SIZE) || st.size == 0)
        return LUMO_ERR_FORMAT_LIBRARY;
    // The directory's compressed size is not checked against the file by the library.
    const uint64_t compressed =
        std::min<uint64_t>((st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : st.size, r->file_bytes);
    if (st.size > kMaxPartBytes || st.size > compressed * kMaxExpansion + 1024)
        return LUMO_ERR_FORMAT_LIBRARY;
    *index = zip_uint64_t(found);
    *size = st.size;
    if (held) *held = std::min<uint64_t>(compressed, st.size);
    return LUMO_OK;
}

// An XML part, whole and with a terminator.
LumoUInt read_text_entry(LumoOfdReader r, const std::string& name, std::vector<uint8_t>* bytes) {
    zip_uint64_t index = 0;
    uint64_t size = 0;
    if (LumoUInt rc = find_entry(r, name, &index, &size)) return rc;
    if (size > kMaxXmlBytes) return LUMO_ERR_FORMAT_LIBRARY;
    try {
        bytes->resize(size_t(size) + 1, 0);
    } catch (const std::bad_alloc&) {
        return LUMO_ERR_NO_MEMORY;
    }
    zip_file_t* f = zip_fopen_index(r->archive, index, 0);
    if (!f) return LUMO_ERR_FORMAT_LIBRARY;
    zip_int64_t got = zip_fread(f, bytes->data(), size);
    zip_fclose(f);
    return got == zip_int64_t(size) ? LumoUInt(LUMO_OK) : LumoUInt(LUMO_ERR_FORMAT_LIBRARY);
}

// An entry as a stream, so that a page image is read only as far as its decoder asks.
ssize_t read_zip(void* entry, char* buffer, size_t size) {
    const zip_int64_t got = zip_fread(static_cast<zip_file_t*>(entry), buffer, size);
    return got < 0 ? -1 : ssize_t(got);
}
int close_zip(void* entry) { return zip_fclose(static_cast<zip_file_t*>(entry)) == 0 ? 0 : EOF; }

LumoUInt read_xml(LumoOfdReader r, const std::string& name, XMLDocument* doc, bool* parsed) {
    std::vector<uint8_t> text;
    if (LumoUInt rc = read_text_entry(r, name, &text)) return rc;
    *parsed = doc->Parse(reinterpret_cast<const char*>(text.data()), text.size() - 1) ==
              tinyxml2::XML_SUCCESS;
    return LUMO_OK;
}

const char* attribute(const XMLElement* e, const char* name) {
    return e ? e->Attribute(name) : nullptr;
}

bool is_background(const XMLElement* layer) {
    const char* type = attribute(layer, "Type");
    return type && strcasecmp(type, "Background") == 0;
}

// The entry name of page i's image.
LumoUInt page_image(LumoOfdReader r, LumoUInt page, std::string* entry) {
    XMLDocument content;
    bool parsed = false;
    if (LumoUInt rc = read_xml(r, "Doc_0/" + r->pages[page], &content, &parsed)) return rc;
    const char* resource = nullptr;
    if (parsed && content.RootElement()) {
        const XMLElement* body = content.RootElement()->FirstChildElement("ofd:Content");
        const XMLElement* layer = body ? body->FirstChildElement("ofd:Layer") : nullptr;
        while (layer && !is_background(layer)) layer = layer->NextSiblingElement("ofd:Layer");
        const XMLElement* object = layer ? layer->FirstChildElement("ofd:ImageObject") : nullptr;
        resource = attribute(object, "ResourceID");
    }
    if (!resource) return LUMO_ERR_FORMAT_LIBRARY;
    XMLDocument res;
    if (LumoUInt rc = read_xml(r, "Doc_0/DocumentRes.xml", &res, &parsed)) return rc;
    const char* media = nullptr;
    if (parsed && res.RootElement()) {
        const XMLElement* all = res.RootElement()->FirstChildElement("ofd:MultiMedias");
        for (const XMLElement* m = all ? all->FirstChildElement("ofd:MultiMedia") : nullptr; m;
             m = m->NextSiblingElement("ofd:MultiMedia")) {
            const char* id = attribute(m, "ID");
            if (id && strcasecmp(id, resource) == 0) {
                const XMLElement* file = m->FirstChildElement("ofd:MediaFile");
                media = file ? file->GetText() : nullptr;
                break;
            }
        }
    }
    if (!media) return LUMO_ERR_FORMAT_LIBRARY;
    *entry = std::string("Doc_0/Res/") + media;
    return LUMO_OK;
}

// The page image is decoded as it is read: the decoder's own limits (the header's page size
// against the bytes the package holds for the entry) apply before the entry is read any further,
// and a page whose data goes wrong stops where it does, however large the entry claims to be.
LumoUInt read_jpeg(LumoOfdReader r, const std::string& entry, LumoJpegLoadInfo* info,
                   LumoUInt imgType, LumoUInt origin, LumoImage* image) {
    zip_uint64_t index = 0;
    uint64_t size = 0, held = 0;
    if (LumoUInt rc = find_entry(r, entry, &index, &size, &held)) return rc;
    zip_file_t* f = zip_fopen_index(r->archive, index, 0);
    if (!f) return LUMO_ERR_FORMAT_LIBRARY;
    FILE* stream =
        fopencookie(f, "r", cookie_io_functions_t{read_zip, nullptr, nullptr, close_zip});
    if (!stream) {
        zip_fclose(f);
        return LUMO_ERR_NO_MEMORY;
    }
    // The page size the data can plausibly hold is judged by the bytes the package holds for
    // it: deflated filler inflates a thousandfold, and a few kilobytes would pass for a page of
    // hundreds of megapixels, each decoded and allocated in full. The writer stores its pages.
    LumoUInt rc = jpeg::load_stream(stream, held, info, imgType, origin, image);
    std::fclose(stream);
    return rc;
}

}  // namespace

LumoUInt open_reader(const char* path, LumoOfdReader* reader) {
    if (!path || !reader) return LUMO_ERR_INVALID_ARG;
    const std::string file = native_path(path);
    if (!file_exists(file)) return LUMO_ERR_NOT_FOUND;
    auto r = std::unique_ptr<LumoOfdReaderRecord>(new (std::nothrow) LumoOfdReaderRecord);
    if (!r) return LUMO_ERR_NO_MEMORY;
    int error = 0;
    if (!(r->archive = zip_open(file.c_str(), ZIP_RDONLY, &error))) return LUMO_ERR_NOT_THIS_FORMAT;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || st.st_size <= 0) return LUMO_ERR_FILE_ACCESS;
    r->file_bytes = uint64_t(st.st_size);
    XMLDocument doc;
    bool parsed = false;
    if (LumoUInt rc = read_xml(r.get(), "Doc_0/Document.xml", &doc, &parsed)) return rc;
    const XMLElement* pages =
        parsed && doc.RootElement() ? doc.RootElement()->FirstChildElement("ofd:Pages") : nullptr;
    for (const XMLElement* p = pages ? pages->FirstChildElement("ofd:Page") : nullptr; p;
         p = p->NextSiblingElement("ofd:Page")) {
        if (const char* location = p->Attribute("BaseLoc")) r->pages.push_back(location);
    }
    *reader = r.release();
    return LUMO_OK;
}

LumoUInt page_count(LumoOfdReader reader, LumoUInt* count) {
    if (!reader) return LUMO_ERR_INVALID_ARG;
    if (!count) return LUMO_ERR_INVALID_ARG;
    *count = LumoUInt(reader->pages.size());
    return LUMO_OK;
}

LumoUInt page_info(LumoOfdReader reader, LumoUInt page, LumoPdfPageInfo* info) {
    if (!reader || !info || page >= reader->pages.size()) return LUMO_ERR_INVALID_ARG;
    std::string entry;
    if (LumoUInt rc = page_image(reader, page, &entry)) return rc;
    LumoJpegLoadInfo ji{};
    if (LumoUInt rc = read_jpeg(reader, entry, &ji, 0, 0, nullptr)) return rc;
    *info = LumoPdfPageInfo{ji.width, ji.height, ji.components * 8};
    return LUMO_OK;
}

LumoUInt load_page(LumoOfdReader reader, LumoUInt page, LumoUInt imgType, LumoUInt origin,
                   LumoImage* image) {
    if (!reader || origin > LUMO_ORIGIN_BOTTOM_LEFT || !image || page >= reader->pages.size())
        return LUMO_ERR_INVALID_ARG;
    std::string entry;
    if (LumoUInt rc = page_image(reader, page, &entry)) return rc;
    return read_jpeg(reader, entry, nullptr, imgType, origin, image);
}

LumoUInt close_reader(LumoOfdReader reader) {
    if (!reader) return LUMO_ERR_INVALID_ARG;
    delete reader;
    return LUMO_OK;
}

LumoUInt load(const char* path, LumoPdfPageInfo* info, LumoUInt imgType, LumoUInt origin,
              LumoImage* image) {
    if (!path) return LUMO_ERR_INVALID_ARG;
    LumoOfdReader reader = nullptr;
    if (LumoUInt rc = open_reader(path, &reader)) return rc;
    LumoUInt rc = LUMO_OK;
    if (info) rc = page_info(reader, 0, info);
    if (rc == LUMO_OK && image) rc = load_page(reader, 0, imgType, origin, image);
    close_reader(reader);
    return rc;
}

LumoUInt check(const char* path, LumoUInt* isOfd) {
    if (!path || !isOfd) return LUMO_ERR_INVALID_ARG;
    LumoOfdReader reader = nullptr;
    if (LumoUInt rc = open_reader(path, &reader)) return rc;
    *isOfd = 1;
    close_reader(reader);
    return LUMO_OK;
}

namespace {

// The document format's calls for the generic frame.
struct ofd_document {
    using reader = LumoOfdReader;
    using writer = LumoOfdImageWriter;
    static constexpr LumoUInt type = LUMO_IMGFMT_OFD;
    static LumoUInt check(const char* path, LumoUInt* found) { return ofd::check(path, found); }
    static LumoUInt load(const char* path, LumoPdfPageInfo* info, LumoUInt imgType, LumoUInt origin,
                         LumoImage* image) {
        return ofd::load(path, info, imgType, origin, image);
    }
    static LumoUInt save(LumoImage image, const LumoJpegSaveInfo* info, const char* path) {
        return ofd::save(image, info, path);
    }
    static LumoUInt open_reader(const char* path, reader* r) { return ofd::open_reader(path, r); }
    static LumoUInt close_reader(reader r) { return ofd::close_reader(r); }
    static LumoUInt page_count(reader r, LumoUInt* count) { return ofd::page_count(r, count); }
    static LumoUInt page_info(reader r, LumoUInt page, LumoPdfPageInfo* info) {
        return ofd::page_info(r, page, info);
    }
    static LumoUInt load_page(reader r, LumoUInt page, LumoUInt imgType, LumoUInt origin,
                              LumoImage* image) {
        return ofd::load_page(r, page, imgType, origin, image);
    }
    static LumoUInt open_writer(const char* path, writer* w) { return ofd::open_writer(path, w); }
    static LumoUInt add_page(writer w, LumoImage image, const LumoJpegSaveInfo* info) {
        return ofd::add_page(w, image, info);
    }
    static LumoUInt close_writer(writer w) { return ofd::close_writer(w); }
};

}  // namespace
}  // namespace qarn::imgfmt::ofd

namespace qarn::imgfmt {
const image_format& ofd_format() {
    static const document_format<ofd::ofd_document> format;
    return format;
}
}  // namespace qarn::imgfmt
