// File transfers of the probe: the source writes each image to a file the probe names, which
// the probe then checks is there and starts as a BMP or TIFF file should.
#ifndef QARN_TWAIN_PROBE_FILE_TRANSFER_H
#define QARN_TWAIN_PROBE_FILE_TRANSFER_H

#include <qarn_twain/twain.h>

#include <functional>
#include <string>

namespace qarn::twain::probe {

// One triplet to the open source.
using SourceCall = std::function<TW_UINT16(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data)>;

// The file of image `index` in `folder`: image-NNN.bmp or image-NNN.tif.
std::string file_name(const std::string& folder, int index, TW_UINT16 format);

// DAT_SETUPFILEXFER with the image's file name and format, then DAT_IMAGEFILEXFER; true when
// the transfer is done and the file starts with the format's signature. *error says why not.
bool take_file(const SourceCall& call, const std::string& folder, int index, TW_UINT16 format,
               std::string* path, std::string* error);

}  // namespace qarn::twain::probe

#endif
