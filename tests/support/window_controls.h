// Reaches a window's controls and components by objectName, the names the error log, the
// scaling and the users' reports use; a missing name fails the test with that name.
#pragma once

#include "firebird/database.h"
#include "firebird/query.h"

#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

namespace testsupport {

template <class T>
T* control(const QObject& window, const char* name) {
    if (T* found = window.findChild<T*>(QString::fromLatin1(name))) return found;
    throw std::logic_error(std::string("no ") + T::staticMetaObject.className() + " named \"" + name + "\" in " +
                           window.objectName().toStdString());
}

// The window's connection, as its general query holds it.
inline fb::Database& windowDatabase(const QObject& window) {
    return control<fb::Query>(window, "Qry_Geral")->database();
}

}  // namespace testsupport
