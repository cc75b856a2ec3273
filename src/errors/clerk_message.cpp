// The client's own words for what a user meets are jargon in English: the user is told first, in
// Portuguese, what happened; the server's text follows.
#include "errors/clerk_message.h"

#include "errors/field_labels.h"
#include "firebird/error.h"
#include "platform/text_values.h"

#include <QLocale>
#include <QStringList>
#include <ibase.h>

namespace errors {
namespace {

// "a", "a e b", "a, b e c"; past ten of them, the first ten and an ellipsis.
QString listed(const QStringList& characters) {
    // Twelve characters give the first ten, joined by commas, and the ellipsis; exactly ten are
    // still listed in full, the last one after " e ".
    constexpr qsizetype kListed = 10;
    if (characters.size() > kListed)
        return characters.mid(0, kListed).join(QStringLiteral(", ")) + QStringLiteral(", …");
    // Without this case a lone "a" would come out as " e a", because the joined part before the
    // conjunction would be empty.
    if (characters.size() == 1) return characters.front();
    // For a, b and c, mid() keeps the first two, joined as "a, b", and " e c" follows. back()
    // needs at least one entry in the list.
    return characters.mid(0, characters.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ") +
           characters.back();
}

// Two reasons are told apart: characters that cannot be stored are named one by one, and what is
// left is worded as a text over its maximum length, with both figures.
QString refusedValueText(const fb::RefusedValue& error) {
    if (error.reason() == fb::RefusedValue::Reason::Unrepresentable) {
        const QStringList& unheld = error.unheld();
        // Singular and plural are separate sentences because the verb changes along with the noun,
        // not just the list.
        return unheld.size() == 1 ? QStringLiteral("O caractere %1 não pode ser gravado.").arg(unheld.front())
                                  : QStringLiteral("Os caracteres %1 não podem ser gravados.").arg(listed(unheld));
    }
    // The default locale groups the digits, so under Brazilian settings 1200 characters read as
    // "1.200".
    const QLocale locale;
    // The three values go in through a single arg() call, which fills all places in one pass; with
    // chained calls a "%2" inside the label would be taken for a place. For XOBS with 300
    // characters and a maximum of 255 the text starts "a observação tem 300 caracteres".
    return QStringLiteral("%1 tem %2 caracteres; o máximo é %3.")
        .arg(fieldLabel(error.parameterName()), locale.toString(qint64(error.characters())),
             locale.toString(qint64(error.maximum())));
}

// The layer's own failures, as the clerk has always read them.
QString faultText(fb::Fault fault, const QStringList& arguments) {
    // Picks only the sentence; its numbered places stay open until filledIn gets the arguments
    // below. The numbers must therefore match the order in which the database layer lists the
    // arguments of that fault.
    const auto pattern = [fault]() -> QString {
        switch (fault) {
        case fb::Fault::ClientShutDown:
            return QStringLiteral("O acesso ao banco de dados já foi encerrado neste programa.");
        case fb::Fault::NotConnected:
            return QStringLiteral("O banco de dados não está conectado.");
        case fb::Fault::TransactionActive:
            return QStringLiteral("A transação já está ativa.");
        case fb::Fault::TransactionNotActive:
            return QStringLiteral("A transação não está ativa.");
        case fb::Fault::UnknownParameter:
            return QStringLiteral("Parâmetro desconhecido: %1");
        case fb::Fault::UnsupportedParameterValue:
            return QStringLiteral("Tipo de valor não suportado no parâmetro %1: %2");
        case fb::Fault::NoRows:
            return QStringLiteral("O comando não retorna linhas.");
        case fb::Fault::ResultTooLarge:
            return QStringLiteral(
                "O resultado da consulta é grande demais para ser lido de uma vez; restrinja o período.");
        case fb::Fault::UnknownField:
            return QStringLiteral("Campo desconhecido: %1");
        case fb::Fault::QueryClosed:
            return QStringLiteral("A consulta está fechada; campo %1.");
        case fb::Fault::UnsupportedColumnType:
            return QStringLiteral("Tipo de coluna não suportado (%1) na coluna %2.");
        case fb::Fault::NotANumber:
            return QStringLiteral("'%1' não é um número válido (campo %2).");
        case fb::Fault::NotAnInteger:
            return QStringLiteral("'%1' não é um número inteiro válido (campo %2).");
        case fb::Fault::NotADate:
            return QStringLiteral("'%1' não é uma data válido (campo %2).");
        case fb::Fault::UserServiceNotAttached:
            return QStringLiteral("O serviço de usuários não está conectado.");
        case fb::Fault::UserServiceWithoutServer:
            return QStringLiteral("Servidor não informado para o serviço de usuários.");
        case fb::Fault::MalformedUserServiceReply:
            return QStringLiteral("Resposta inválida do serviço de usuários do servidor.");
        case fb::Fault::UserListTooLarge:
            return QStringLiteral("A lista de usuários do servidor não coube na resposta.");
        }
        // There is no default label, so a compiler can warn about a Fault left without a case; at
        // run time such a value ends here with a general sentence.
        return QStringLiteral("Falha no acesso ao banco de dados.");
    };
    return platform::filledIn(pattern(), arguments);
}

// The server did not answer: what stayed stored, and what to do.
QString timedOutText(const fb::TimedOut& error) {
    QString text;
    // A cancelled command is asked about first, so duringCommit() matters only where the
    // connection itself was ended.
    if (error.ending() == fb::TimedOut::Ending::Cancelled) {
        text = QStringLiteral(
            "O servidor de banco de dados não respondeu em %1 s e o comando foi cancelado: o que ele "
            "alterava não foi gravado; o que já estava gravado continua.");
    } else if (error.duringCommit()) {
        // With the connection gone during a commit, neither outcome can be promised: the server
        // may have stored the data before it fell silent. The text therefore tells the clerk to
        // check instead of saying that nothing was stored.
        text = QStringLiteral(
            "O servidor de banco de dados não respondeu em %1 s ao confirmar uma gravação e a conexão com "
            "ele foi encerrada: não se sabe se essa gravação chegou a ele; o que já estava gravado antes "
            "continua. Confira quando o servidor voltar a responder.");
    } else {
        text = QStringLiteral(
            "O servidor de banco de dados não respondeu em %1 s e a conexão com ele foi encerrada: o que o "
            "comando alterava não foi gravado; o que já estava gravado continua. Feche o módulo e abra-o "
            "de novo quando o servidor voltar a responder.");
    }
    // Each of the three sentences has one %1, filled here with the limit: 30 reads as "em 30 s". A
    // new sentence needs that place too.
    return text.arg(error.limitSeconds());
}

// The first line for a failure of the server; empty where the server's text is all there is.
QString leadFor(const fb::Error& error) {
    // Within a kind, a code the clerk can do something about gets words of its own.
    const auto first = [&error](std::initializer_list<std::pair<long, const char*>> leads, const char* otherwise) {
        // The pairs are tried in the order written, not in the order of the codes within the
        // error, so the first pair whose code is present wins.
        for (const auto& [code, lead] : leads)
            if (error.hasCode(code)) return QString::fromUtf8(lead);
        // A null fallback stands for "no words of our own" and becomes an empty text, which
        // clerkMessage takes as a sign to show the message alone.
        return otherwise ? QString::fromUtf8(otherwise) : QString();
    };
    switch (error.kind()) {
    case fb::ErrorKind::LostConnection:
        return QStringLiteral("A conexão com o servidor de banco de dados foi perdida.");
    // The full disk is tested before the codes below; otherwise isc_io_error could tell the clerk
    // that the file could not be opened, and the real cause would stay hidden.
    case fb::ErrorKind::Unreachable:
        // A full disk fails the file's writes, which the server reports as an input-output error.
        if (error.diskFull())
            return QStringLiteral(
                "O disco do banco de dados está cheio: nada mais pode ser gravado até que o "
                "administrador do sistema libere espaço.");
        // An error carrying both isc_unavailable and isc_io_error gets the sentence for the
        // unavailable database, as that pair stands earlier. With none of the four codes the
        // connection sentence is used.
        return first({{isc_network_error, "Não foi possível conectar ao servidor de banco de dados."},
                      {isc_unavailable, "O banco de dados não está disponível."},
                      {isc_shutdown, "O banco de dados está fechado para manutenção."},
                      {isc_io_error, "Não foi possível abrir o arquivo do banco de dados."}},
                     "Não foi possível conectar ao servidor de banco de dados.");
    case fb::ErrorKind::Busy:
        return QStringLiteral("Os extratos estão sendo alterados por outro usuário. Tente novamente em instantes.");
    case fb::ErrorKind::ConcurrentChange:
        return QStringLiteral("O registro está sendo alterado por outro usuário. Tente novamente em instantes.");
    case fb::ErrorKind::RefusedValue:
        // A value refused under another code gets no first line, since neither sentence would be
        // true of it.
        return first({{isc_transliteration_failed,
                       "Um texto não pôde ser convertido para o conjunto de caracteres do banco de dados."},
                      {isc_string_truncation, "Um texto é maior do que o campo do banco de dados permite."}},
                     nullptr);
    case fb::ErrorKind::NoPermission:
        return QStringLiteral("Sem permissão para esta operação no banco de dados.");
    case fb::ErrorKind::TimedOut:  // worded whole by timedOutText
    case fb::ErrorKind::Other:
        // Within these kinds only a failed login has words here; the rest is left to the server's
        // text.
        return first({{isc_login, "Usuário ou senha inválidos."}}, nullptr);
    }
    return {};
}

}  // namespace

// Goes from the particular failures to the general one. The first three types and the layer's own
// faults are worded whole, without the original message; just the last step puts a first line
// before it. TimedOut has to be caught here, because leadFor has no sentence for that kind.
QString clerkMessage(const platform::AppError& error) {
    if (const auto* refused = dynamic_cast<const fb::RefusedValue*>(&error)) return refusedValueText(*refused);
    if (const auto* timedOut = dynamic_cast<const fb::TimedOut*>(&error)) return timedOutText(*timedOut);
    if (const auto* conversion = dynamic_cast<const fb::ConversionFault*>(&error))
        return faultText(conversion->fault(), conversion->arguments());
    // The pointer is null for a failure from outside the database layer, so both uses below test
    // it; such an error ends up with its own message unchanged.
    const auto* database = dynamic_cast<const fb::Error*>(&error);
    if (database && database->fault()) return faultText(*database->fault(), database->arguments());
    const QString lead = database ? leadFor(*database) : QString();
    // A wrong password gives "Usuário ou senha inválidos.", a line break and the server's text;
    // the test for an empty lead keeps a blank first line out.
    return lead.isEmpty() ? error.message() : lead + u'\n' + error.message();
}

}  // namespace errors
