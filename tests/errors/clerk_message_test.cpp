// The database layer's own faults reach the clerk in the Portuguese the clerk has always read.
#include "errors/clerk_message.h"
#include "firebird/error.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The arguments stand in the order in which the sentence's placeholders take them. The expected
// sentence is a plain char string in UTF-8, so the tests decode it before comparing.
struct FaultCase {
    fb::Fault fault;
    QStringList arguments;
    const char* clerkReads;
};

// Arguments are matched by position: 32752 and X give "(32752) na coluna X". Swapping them in a
// row would still compile but would put the number where the column belongs.
const FaultCase kFaults[] = {
    {fb::Fault::ClientShutDown, {}, "O acesso ao banco de dados já foi encerrado neste programa."},
    {fb::Fault::NotConnected, {}, "O banco de dados não está conectado."},
    {fb::Fault::TransactionActive, {}, "A transação já está ativa."},
    {fb::Fault::TransactionNotActive, {}, "A transação não está ativa."},
    {fb::Fault::UnknownParameter, {"XFOO"}, "Parâmetro desconhecido: XFOO"},
    {fb::Fault::UnsupportedParameterValue,
     {"XVALOR", "QPoint"},
     "Tipo de valor não suportado no parâmetro XVALOR: QPoint"},
    {fb::Fault::NoRows, {}, "O comando não retorna linhas."},
    {fb::Fault::ResultTooLarge,
     {},
     "O resultado da consulta é grande demais para ser lido de uma vez; restrinja o período."},
    {fb::Fault::UnknownField, {"HISTORICO"}, "Campo desconhecido: HISTORICO"},
    {fb::Fault::QueryClosed, {"VALOR"}, "A consulta está fechada; campo VALOR."},
    {fb::Fault::UnsupportedColumnType, {"32752", "X"}, "Tipo de coluna não suportado (32752) na coluna X."},
    {fb::Fault::UserServiceNotAttached, {}, "O serviço de usuários não está conectado."},
    {fb::Fault::UserServiceWithoutServer, {}, "Servidor não informado para o serviço de usuários."},
    {fb::Fault::MalformedUserServiceReply, {}, "Resposta inválida do serviço de usuários do servidor."},
    {fb::Fault::UserListTooLarge, {}, "A lista de usuários do servidor não coube na resposta."},
    // A value that holds a placeholder is shown as it is, not filled in with the next argument.
    {fb::Fault::UnsupportedParameterValue, {"X%2", "QPoint"}, "Tipo de valor não suportado no parâmetro X%2: QPoint"},
};

// Each row is checked against two texts made from one error: the sentence from clerkMessage and
// the layer's own message(). The two must differ, yet both have to carry the arguments.
TEST(ClerkMessage, TheLayersFaultsAreWordedInPortugueseFromTheirArguments) {
    for (const FaultCase& c : kFaults) {
        const fb::Error error(c.fault, c.arguments);
        EXPECT_EQ(errors::clerkMessage(error), QString::fromUtf8(c.clerkReads));
        // The layer's own message stays neutral: never the clerk's text.
        EXPECT_NE(error.message(), QString::fromUtf8(c.clerkReads));
        // Rows without arguments pass through this loop without a check.
        for (const QString& argument : c.arguments) EXPECT_TRUE(error.message().contains(argument)) << c.clerkReads;
    }
}

// The offending text comes first and the field name second, so abc and VALOR become "'abc' ...
// (campo VALOR)". ConversionFault goes through the same clerkMessage as other database errors.
TEST(ClerkMessage, AFieldThatIsNotTheNumberAskedForIsAConversionErrorInPortuguese) {
    const struct {
        fb::Fault fault;
        const char* clerkReads;
    } cases[] = {
        {fb::Fault::NotANumber, "'abc' não é um número válido (campo VALOR)."},
        {fb::Fault::NotAnInteger, "'abc' não é um número inteiro válido (campo VALOR)."},
        {fb::Fault::NotADate, "'abc' não é uma data válido (campo VALOR)."},
    };
    for (const auto& c : cases) {
        const fb::ConversionFault error(c.fault, {QStringLiteral("abc"), QStringLiteral("VALOR")});
        EXPECT_EQ(errors::clerkMessage(error), QString::fromUtf8(c.clerkReads));
        // The reported class name differs from the C++ type's name. It is the name that a log
        // record shows as the kind of error, so renaming the type must not change it.
        EXPECT_EQ(error.className(), QStringLiteral("ConversionError"));
    }
}

}  // namespace
