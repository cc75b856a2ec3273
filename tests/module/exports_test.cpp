// The library as a host sees it: loaded with dlopen, asked for its names and icons.
#include "module/plugin_abi.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// Opens the module library for each test and closes it afterwards, so the tests work only with
// what dlsym can find in it. Tests that call an export fetch it through proc, with the signature
// given as the template argument, and check the pointer before they call it.
class LoadedLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        handle_ = dlopen(EXTRATOS_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
    }
    void TearDown() override {
        if (handle_) dlclose(handle_);
    }
    template <class Proc>
    Proc proc(const char* name) {
        auto found = reinterpret_cast<Proc>(dlsym(handle_, name));
        // ASSERT_NE needs a void function, so a missing name is recorded here and the null pointer
        // still goes back to the caller.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void* handle_ = nullptr;
};

TEST_F(LoadedLibrary, AnswersItsNamesAsLengthPrefixedWideTexts) {
    const struct {
        const char* exportName;
        std::u16string text;
    } cases[] = {{"Description", u"Extratos"}, {"Category", u"Financeiro"}};
    for (const auto& c : cases) {
        auto describe = proc<DescriptionProc>(c.exportName);
        ASSERT_NE(describe, nullptr);
        // The caller's variable may hold an earlier text, which the export frees.
        char16_t* value = SysAllocStringLen(u"old", 3);
        describe(&value);
        ASSERT_NE(value, nullptr);
        // The length counts UTF-16 units, not bytes: 8 for Extratos and 10 for Financeiro.
        EXPECT_EQ(SysStringLen(value), c.text.size()) << c.exportName;
        EXPECT_EQ(std::u16string(value, SysStringLen(value)), c.text);
        EXPECT_EQ(value[SysStringLen(value)], u'\0');
        SysFreeString(value);
    }
}

TEST_F(LoadedLibrary, IconNumbersAreFixed) {
    auto select = proc<SelectIconProc>("SelectIcon");
    auto category = proc<CategoryIconProc>("CategoryIcon");
    ASSERT_TRUE(select && category);
    // Repeated calls must give the same numbers.
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(select(), 38);
        EXPECT_EQ(category(), 3);
    }
}

TEST_F(LoadedLibrary, ExportsOnlyTheContract) {
    for (const char* name : {"CallProc", "NewPosition"}) EXPECT_NE(dlsym(handle_, name), nullptr) << name;
    // Internals stay hidden, so two modules in one host cannot clash.
    EXPECT_EQ(dlsym(handle_, "_ZN6module15openModuleWindowERKNS_11OpenRequestE"), nullptr);
}

TEST_F(LoadedLibrary, NewPositionBeforeAnyWindowDoesNothing) {
    auto newPosition = proc<NewPositionProc>("NewPosition");
    ASSERT_NE(newPosition, nullptr);
    // There is no result to compare: the test passes if the call returns.
    newPosition();
}

}  // namespace
