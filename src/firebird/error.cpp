// fb::Error built from a status vector: the client's own formatting of the message, and its codes.
#include "firebird/error.h"

#include "firebird/client_p.h"
#include "platform/text_encoding.h"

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

// The client's own words for what a user meets (an unreachable or vanished server, a table or
// row held by another user, a wrong password) are jargon in English: the user is told first, in
// Portuguese, what happened; the server's text follows. Empty for every other failure.
QString leadFor(const std::vector<long>& codes) {
    static const char* const lost = "A conexão com o servidor de banco de dados foi perdida.";
    static const char* const unreachable = "Não foi possível conectar ao servidor de banco de dados.";
    static const char* const busy = "Os extratos estão sendo alterados por outro usuário. Tente novamente em instantes.";
    static const struct {
        long code;
        const char* lead;
    } leads[] = {
        {isc_net_read_err, lost},
        {isc_net_write_err, lost},
        {isc_lost_db_connection, lost},
        {isc_att_shutdown, lost},
        {isc_conn_lost, lost},
        {isc_network_error, unreachable},
        {isc_net_connect_err, unreachable},
        {isc_net_connect_listen_err, unreachable},
        {isc_connect_reject, unreachable},  // also a server that accepted and never answered in time
        {isc_unavailable, "O banco de dados não está disponível."},
        {isc_shutdown, "O banco de dados está fechado para manutenção."},
        {isc_io_error, "Não foi possível abrir o arquivo do banco de dados."},
        {isc_login, "Usuário ou senha inválidos."},
        {isc_no_priv, "Sem permissão para esta operação no banco de dados."},
        {isc_lock_timeout, busy},
        {isc_lock_conflict, busy},
        {isc_update_conflict, "O registro está sendo alterado por outro usuário. Tente novamente em instantes."},
        {isc_transliteration_failed, "Um texto não pôde ser convertido para o conjunto de caracteres do banco de dados."},
        {isc_string_truncation, "Um texto é maior do que o campo do banco de dados permite."},
    };
    // The first code of the table in the table's order: a lost connection also reports a network error.
    for (const auto& lead : leads)
        if (std::find(codes.begin(), codes.end(), lead.code) != codes.end()) return QString::fromUtf8(lead.lead) + u'\n';
    return {};
}

// The values quoted in a message come in the attachment's character set: UTF-8 where the text
// is valid UTF-8 with some multi-byte sequence, Windows-1252 otherwise (the platform's rule).
QString decodeMessage(const char* text) { return platform::decodeText(QByteArrayView(text)); }

}  // namespace

Error errorFrom(Firebird::IStatus* status) {
    std::vector<char> buffer(8192, '\0');
    util()->formatStatus(buffer.data(), unsigned(buffer.size() - 1), status);
    std::vector<long> codes = errorCodes(status->getErrors());
    const QString message = leadFor(codes) + decodeMessage(buffer.data());
    return Error(message, std::move(codes));
}

}  // namespace client
}  // namespace fb
