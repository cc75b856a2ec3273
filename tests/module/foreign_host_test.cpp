// A program without the host's callbacks still gets its window, and no message.
#include "scripted_dialogs.h"
#include "temp_database.h"

#include "browser/main_window.h"
#include "module/startup.h"
#include "window_controls.h"

#include <QTabBar>
#include <dlfcn.h>
#include <gtest/gtest.h>

using testsupport::control;

namespace {

// Opens the module window in a process that offers no host callbacks, and checks that it shows
// without a message and has one tab for the one account inserted.
TEST(ForeignHost, CallProcOpensTheWindowSilently) {
    // A null name opens the running program itself, so this stops the test if a callback was
    // linked into it.
    ASSERT_EQ(dlsym(dlopen(nullptr, RTLD_LAZY), "SetLibOpen"), nullptr);
    testsupport::TempDatabase db;
    db.exec(QStringLiteral(
        "INSERT INTO EXTRATOS (DATA, AG, CONTA, HISTORICO, SITUACAO, VALOR) VALUES (CURRENT_DATE, '1', '2', 'H', 'C', 1)"));
    testsupport::ScriptedDialogs dialogs;
    QWidget host;
    host.show();
    browser::TFormPrincipal* window = module::openModuleWindow(
        {QStringLiteral("Extratos"), &host, 3, db.connectionString(), QStringLiteral("SYSDBA"), QString()});
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(control<QTabBar>(*window, "TabConta")->count(), 1);
    window->close();
}

}  // namespace
