// fb::Error built from a status vector: the client's own formatting of the message, and its codes.
#include "firebird/error.h"

#include "firebird/client.h"
#include "platform/win1252.h"

#include <algorithm>
#include <vector>

namespace fb {

bool Error::hasCode(long code) const {
    return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

namespace client {

Firebird::IMaster* master() {
    static Firebird::IMaster* const instance = Firebird::fb_get_master_interface();
    return instance;
}

Firebird::IUtil* util() {
    return master()->getUtilInterface();
}

namespace {

std::vector<long> errorCodes(const intptr_t* vector) {
    std::vector<long> codes;
    while (vector && *vector != isc_arg_end) {
        const intptr_t kind = *vector++;
        switch (kind) {
        case isc_arg_gds:
            codes.push_back(long(*vector++));
            break;
        case isc_arg_cstring:  // a length and a pointer
            vector += 2;
            break;
        default:  // one value: a string, a number, an interpreted text, a SQL state...
            ++vector;
            break;
        }
    }
    return codes;
}

}  // namespace

Error errorFrom(Firebird::IStatus* status) {
    std::vector<char> buffer(8192, '\0');
    util()->formatStatus(buffer.data(), unsigned(buffer.size() - 1), status);
    return Error(platform::fromWin1252(buffer.data(), qsizetype(qstrlen(buffer.data()))), errorCodes(status->getErrors()));
}

}  // namespace client
}  // namespace fb
