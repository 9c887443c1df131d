#pragma once
// The module's one shared data module: the connection every query of the module runs on
// (alias "Data_Base"), the language of the screens and the grid components' texts.

#include "platform/db/database.h"
#include "platform/ui/language.h"

#include <QObject>
#include <QStringList>

namespace pcp {

class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* parent = nullptr);
    ~TDataModule_Library() override;

    db::Database* Database1;
    // The language of every screen of the module (1 Portuguese, 2 Spanish, 3 English).
    ui::LanguageDispatcher* siLangDispatcher_Main;

    // Parameters used only when the module opens the connection itself; DBSync replaces them
    // with the host's.
    static QStringList designTimeParams();

    // Runs when the module opens the connection itself (never on an adopted handle).
    void Database1AfterConnect(db::Database& database);
    // Reads the grid translation file beside the host's executable, if there is one.
    void DataModuleCreate();
    void SetEmpresa(double empresa);

    // The database role's password: a setting (PCP_ROLE_PASSWORD or the module's settings
    // file) with no built-in value. PostgreSQL's SET ROLE takes none, so it is never sent.
    static QString rolePassword();
    // Where the grid translation file is looked for.
    static QString translationFilePath();
};

} // namespace pcp
