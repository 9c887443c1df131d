#pragma once
// Routines every screen shares. Each one that touches the database runs one statement on the
// shared connection "Data_Base" and keeps no state between calls (but the audit switch).

#include "data/app_error.h"
#include "platform/db/database.h"
#include "platform/db/query.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>
#include <optional>

class QWidget;
class QAbstractItemView;

namespace pcp {

// Integration resources; the name used in the database is the identifier without "ri".
enum class TRecursoIntegracaoProtheus {
    riGRUPO, riFAMILIA, riPRODUTO, riRECEBIMENTOANIMAIS, riACERTOPECUARISTA, riABATE, riQUARTEIO,
    riDESOSSA, riRECLASSIFICACAO, riREPROCESSO, riINVENTARIO, riROMANEIOEXPEDICAO, riDEVOLUCAOFISICA,
    riRECEPCAOPRODUTO
};
QString nomeRecurso(TRecursoIntegracaoProtheus recurso);

// Audit lines may be written; set each time a browse screen is created, never reset.
extern bool LogAuditoriaAtivo;

// The shared connection of the module (alias "Data_Base").
db::Database& sharedDatabase();

void GravaLogAuditoria(const QString& log, const QString& action, const QString& form);
QString NomeEmpresa(double empresa);
// The current company's logo; none when there is no row, no logo or any error.
std::optional<QImage> LogotipoEmpresa();
QString UsuarioAtual();
int CodigoUsuarioAtual();
// One column of one row. Table, column, key column and condition are fixed texts of the calling
// code, never user input; the key value is always bound.
db::Variant BuscaCampo(const QString& table, const QString& column, const QString& keyColumn,
                       const QString& condition, const db::Variant& key);
// The same statement for a column list: one parameter per column (value as text, empty text for
// null), or none when there is no row.
std::optional<db::Params> BuscaCampos(const QString& table, const QString& columns, const QString& keyColumn,
                                      const QString& condition, const db::Variant& key);
db::Variant ValorConfiguracao(const QString& column);
int EmpresaAtual();
double ProximoSequencial(const QString& sequence);
void HabilitaControles(QWidget* container, bool enable);
QDateTime DataHoraServidor();
// True when the current record shows a change: in edit a field whose text differs from its old
// text, in insert a field that is not null, and in any state a changed binary field.
bool RegistroAlterado(const db::Query* dataSet);
void LimpaClausulaIn(int key);
// Numbers go to NUMERO, dates to DATA, texts to CARACTER; booleans, 64-bit integers, nulls and
// anything else raise "Tipo de dado inválido!" before any statement runs.
void InsereClausulaIn(int key, const QVariant& value);
QString NomeEstacao();
// Asks where to export a grid: empty when cancelled or when an existing file is not to be replaced.
QString EscolheArquivoExportacao();
// Exports every row of a grid (groups expanded) to .xlsx or .xls, by the chosen file's extension.
void ExportaGridExcel(QAbstractItemView* grid);
double LayoutExportacaoAtivo(double id);
bool IntegracaoProtheusAtiva();
// Calls the integration procedure configured for the resource with the key, the operation
// letter (0 "I", 1 "U", 2 "D") and, for reclassification, the extra text. The configured name
// (ROUTINE, SCHEMA.ROUTINE or OWNER.PACKAGE.ROUTINE, folded to lower case) is looked up in the
// catalogue and exactly the routine found is called, by its quoted name (CALL for a procedure,
// SELECT for a function), inside a savepoint when a transaction is open. A missing resource, a
// routine the catalogue does not know (or knows more than once) and a failing routine are told
// to the user and give false, with the caller's transaction as it was; it never raises.
bool ExecutaRecursoIntegracao(TRecursoIntegracaoProtheus recurso, const QString& chave, int operacao,
                              const QString& extra);
void OrganizaBotoes(QWidget* toolbar);
QString ImportaParametrosSessao();
db::Variant EscolheVariant(const db::Variant& condition, const db::Variant& whenTrue, const db::Variant& whenFalse);
bool RecursoIntegracaoConfigurado(const QString& api, const QString& resource);
// The same check on a given session (the integration connection's, or the shared one).
bool RecursoIntegracaoConfigurado(db::Database& database, const QString& api, const QString& resource);

} // namespace pcp
