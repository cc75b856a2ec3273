// Every failure of a handler ends in the handler of the window it ran for, and the caller goes on.
#include "platform/application.h"

#include <QFileInfo>
#include <QObject>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Runs throwing callables through platform::guarded and records which installed handler receives
// the resulting AppError. Handlers are registered per QObject and outlive a single call, so the
// tests that install one remove it before the objects and lists it refers to go out of scope.
TEST(GuardedCall, DeliversToTheOriginsOwnHandler) {
    QObject first, second;
    QObject child(&first);
    QStringList seen;
    platform::installExceptionHandler(&first, [&](const platform::AppError& e) { seen << "first:" + e.message(); });
    platform::installExceptionHandler(&second, [&](const platform::AppError& e) { seen << "second:" + e.message(); });

    // The child has no handler of its own, so its parent's is used, although the one for second
    // was installed later.
    platform::guarded(&child, [] { throw platform::ConversionError(QStringLiteral("a")); });
    // Without an origin the latest handler still installed gets the error: second here, first once
    // second is removed.
    platform::guarded(nullptr, [] { throw std::runtime_error("b"); });
    platform::removeExceptionHandler(&second);
    platform::guarded(nullptr, [] { throw platform::AppError(QStringLiteral("c")); });
    platform::removeExceptionHandler(&first);

    EXPECT_EQ(seen, (QStringList{"first:a", "second:b", "first:c"}));
}

TEST(GuardedCall, AnExceptionOfAnyTypeEndsInTheHandler) {
    QObject window;
    QStringList seen;
    platform::installExceptionHandler(&window, [&](const platform::AppError& e) { seen << e.message(); });
    bool wentOn = false;
    // An int carries no message, so a fixed text stands in for it.
    platform::guarded(&window, [] { throw 42; });
    platform::guarded(&window, [&] { wentOn = true; });
    platform::removeExceptionHandler(&window);

    EXPECT_EQ(seen, QStringList{QStringLiteral("Falha inesperada sem descrição.")});
    EXPECT_TRUE(wentOn);
}

TEST(GuardedCall, ExecutableIsThisTestProgram) {
    EXPECT_EQ(QFileInfo(platform::exeName()).fileName(), QStringLiteral("platform_test"));
}

}  // namespace
