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

// The client's own words for an unreachable or vanished server, or for a table held by another
// user, are jargon in English: the user is told first, in Portuguese, what happened. Empty for
// every other failure.
QString leadFor(const std::vector<long>& codes) {
    static const struct {
        long code;
        const char* lead;
    } leads[] = {
        {isc_net_read_err, "A conexão com o servidor de banco de dados foi perdida."},
        {isc_net_write_err, "A conexão com o servidor de banco de dados foi perdida."},
        {isc_lost_db_connection, "A conexão com o servidor de banco de dados foi perdida."},
        {isc_att_shutdown, "A conexão com o servidor de banco de dados foi perdida."},
        {isc_network_error, "Não foi possível conectar ao servidor de banco de dados."},
        {isc_net_connect_err, "Não foi possível conectar ao servidor de banco de dados."},
        {isc_lock_timeout, "Os extratos estão sendo alterados por outro usuário. Tente novamente em instantes."},
    };
    // The first code of the table in the table's order: a lost connection also reports a network error.
    for (const auto& lead : leads)
        if (std::find(codes.begin(), codes.end(), lead.code) != codes.end()) return QString::fromUtf8(lead.lead) + u'\n';
    return {};
}

}  // namespace

Error errorFrom(Firebird::IStatus* status) {
    std::vector<char> buffer(8192, '\0');
    util()->formatStatus(buffer.data(), unsigned(buffer.size() - 1), status);
    std::vector<long> codes = errorCodes(status->getErrors());
    const QString message = leadFor(codes) + platform::fromWin1252(buffer.data(), qsizetype(qstrlen(buffer.data())));
    return Error(message, std::move(codes));
}

}  // namespace client
}  // namespace fb
