// The factory MES web service: one form-encoded POST per call, JSON replies.
#ifndef QARN_NETCLIENT_MES_CLIENT_H
#define QARN_NETCLIENT_MES_CLIENT_H

#include <string>

#include "QarnVersion.h"
#include "request.h"

struct LumoVersionMESMgrRecord {
    int unused = 0;
};

namespace qarn::netclient {

class MesRequest {
public:
    MesRequest();
    // false when no MES host is configured or the handle cannot be made.
    bool ok() const { return configured_ && request_.ok(); }
    // The value percent-escaped as a form value; escape_long works in pieces of 8,000,000 bytes.
    // Both give false when memory runs out.
    bool escape(const std::string& value, std::string* out);
    bool escape_long(const std::string& value, std::string* out);
    // 0 and the reply, or 1 for a failed exchange.
    LumoUInt post(const char* method, const std::string& form);
    const std::string& reply() const { return request_.reply(); }

private:
    Settings settings_;
    bool configured_;
    Request request_;
};

// The upload of one picture (the manager's thread sends it); 0 when the server stored it.
LumoUInt mes_upload_picture(const std::string& sn, const std::string& process,
                            const std::string& test_item, const std::string& path);

}  // namespace qarn::netclient

#endif
