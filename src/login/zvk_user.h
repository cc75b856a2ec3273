// The login component a window holds: shows the login dialog and hands back the user's names.
#pragma once

#include "login/login_dialog.h"

#include <QObject>
#include <QString>

namespace fb {
class Database;
}

namespace login {

class TZVKUser : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Usuario READ usuario WRITE setUsuario)
    Q_PROPERTY(QString Senha READ senha WRITE setSenha)
    Q_PROPERTY(QString Titulo READ titulo WRITE setTitulo)
public:
    explicit TZVKUser(QObject* parent = nullptr);

    // Supplies the database path; not owned.
    fb::Database* dataBase() const { return dataBase_; }
    void setDataBase(fb::Database* database) { dataBase_ = database; }

    // Pre-filled in the dialog; after a confirmed dialog it holds the name typed.
    const QString& usuario() const { return usuario_; }
    void setUsuario(const QString& user) { usuario_ = user; }
    // Pre-filled password; never written by the component.
    const QString& senha() const { return senha_; }
    void setSenha(const QString& password) { senha_ = password; }
    const QString& titulo() const { return titulo_; }
    void setTitulo(const QString& caption) { titulo_ = caption; }

    // Asks who is at the keyboard and proves it against the server. The caller grants rights from
    // the names it gets back, so they come upper-cased (a to z only, accents kept) for a plain
    // comparison, and a cancelled or refused login hands back empty names rather than stale ones.
    // The names are the record's, which its owner can change: `own` asks for the login's own
    // connection, on which the server's grants answer for the person who logged in.
    bool Execute(QString& first, QString& middle, QString& last, const OwnConnection& own = {});

private:
    fb::Database* dataBase_ = nullptr;
    QString usuario_;
    QString senha_;
    QString titulo_;
};

}  // namespace login
