/*
 * Shared helpers for the module's screens: most run one statement on the connection registered as
 * "Data_Base" (found through sharedDatabase) and turn failures into AppError or a message box.
 * Names pasted into SQL text go through the identifier check or are fixed by the calling code,
 * while values are bound as parameters. The audit writer and the integration caller wrap their
 * work in savepoints when the session is already in a transaction, so a failure of theirs leaves
 * that transaction usable. The remaining helpers build dialogs, export grids, lay out toolbar
 * buttons and convert variants.
 */
#include "data/utilities.h"

#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/spreadsheet_writer.h"
#include "platform/ui/toolbar.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <algorithm>

namespace pcp {

// Starts false, so GravaLogAuditoria writes nothing until some screen sets it.
bool LogAuditoriaAtivo = false;

namespace {

// Alias under which the shared connection is registered; sharedDatabase looks it up on every call.
const QString kDataBase = QStringLiteral("Data_Base");

// Names pasted into statements come from code; refuse anything that is not a plain or
// schema-qualified identifier so that a slip can never change what a statement does.
bool isIdentifier(const QString& name)
{
    // Accepts one to three dot-separated parts, each starting with a letter or underscore; "$" and
    // "#" are allowed after the first character. For example "a.b.c" passes, while "a.b.c.d" and
    // "1x" are refused.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*){0,2}$"));
    return re.match(name).hasMatch();
}

// Raises before any statement is built, so a bad name never reaches the server.
void requireIdentifier(const QString& name)
{
    if (!isIdentifier(name)) throw AppError(QStringLiteral("Nome inválido: ") + name);
}

// The key is always the bound parameter ":1". The extra condition is wrapped in parentheses so
// that an OR inside it cannot loosen the key test; for example "X = 1 OR Y = 2" becomes "AND (X =
// 1 OR Y = 2)".
QString statementFor(const QString& table, const QString& columns, const QString& keyColumn, const QString& condition)
{
    QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") +
                  keyColumn + QStringLiteral(" = :1");
    if (!condition.isEmpty()) sql += QStringLiteral("\nAND (") + condition + QStringLiteral(")");
    return sql;
}

} // namespace

// Indexes the table by the enum's position, so the order of this table must match the order of the
// enum values.
QString nomeRecurso(TRecursoIntegracaoProtheus recurso)
{
    static const char* const names[] = {
        "GRUPO", "FAMILIA", "PRODUTO", "RECEBIMENTOANIMAIS", "ACERTOPECUARISTA", "ABATE", "QUARTEIO",
        "DESOSSA", "RECLASSIFICACAO", "REPROCESSO", "INVENTARIO", "ROMANEIOEXPEDICAO", "DEVOLUCAOFISICA",
        "RECEPCAOPRODUTO"};
    return QString::fromLatin1(names[int(recurso)]);
}

// Looks the alias up again on each call. Raises AppError when no connection with that alias is
// registered.
db::Database& sharedDatabase()
{
    db::Database* d = db::Database::find(kDataBase);
    if (!d) throw AppError(QStringLiteral("Conexão \"Data_Base\" não encontrada."));
    return *d;
}

// Writes a line only when the configuration value is present and reads as zero, the session user
// is not OLVEN, and the audit switch is on. All three checks run before the connection is used for
// the insert.
void GravaLogAuditoria(const QString& log, const QString& action, const QString& form)
{
    const db::Variant ativa = ValorConfiguracao(QStringLiteral("ativa_log_auditoria"));
    if (ativa.isNull() || ativa.toDouble() != 0) return;
    if (UsuarioAtual() == QLatin1String("OLVEN")) return;
    if (!LogAuditoriaAtivo) return;

    // The line is written and committed together with whatever the session has pending; a
    // failing insert is ignored and commits nothing.
    db::Database& d = sharedDatabase();
    // Read before the insert, because the savepoint and the commit are only issued when a
    // transaction was already open. Outside a transaction the insert stands on its own.
    const bool inTransaction = d.inTransaction();
    try {
        if (inTransaction) d.exec(QStringLiteral("SAVEPOINT grava_log_auditoria"));
        d.exec(QStringLiteral("INSERT INTO OLVEN.LOG_OLVEN (USUARIO, DATA, FORM, ACTION, OBSERVACAO) "
                              "VALUES (session_user, localtimestamp(0), :form, :action, :log)"),
               {{QStringLiteral("form"), form}, {QStringLiteral("action"), action}, {QStringLiteral("log"), log}});
        if (inTransaction) {
            d.exec(QStringLiteral("RELEASE SAVEPOINT grava_log_auditoria"));
            d.exec(QStringLiteral("COMMIT"));
        }
    } catch (const db::DatabaseError&) {
        // Rolling back to the savepoint undoes only the failed insert and keeps the caller's
        // pending work. A failure of the rollback itself is swallowed too.
        if (inTransaction) {
            try {
                d.exec(QStringLiteral("ROLLBACK TO SAVEPOINT grava_log_auditoria"));
            } catch (const db::DatabaseError&) {
            }
        }
    }
}

QString NomeEmpresa(double empresa)
{
    // Zero or a negative code stands for every company and needs no query.
    if (empresa <= 0) return QStringLiteral("<Todas>");
    const db::Variant nome = sharedDatabase().scalar(
        QStringLiteral("select RAZAO_SOCIAL NOME from OLVEN_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"),
        {{QStringLiteral("empresa"), empresa}});
    // The company name is upper-cased for display.
    return nome.toString().toUpper();
}

std::optional<QImage> LogotipoEmpresa()
{
    try {
        const db::Variant logo = sharedDatabase().scalar(
            QStringLiteral("SELECT LOGOTIPO FROM OLVEN_FIS.EMPRESA WHERE CODIGO_EMPRESA = PKG_OLVEN.GET_EMPRESA()"));
        // No row, or a null logo column, yields no image. Bytes that QImage cannot decode yield no
        // image as well.
        if (logo.isNull()) return std::nullopt;
        QImage image = QImage::fromData(logo.toBytes());
        if (image.isNull()) return std::nullopt;
        return image;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString UsuarioAtual()
{
    // The role name as the server sees it (session_user), cast to text.
    return sharedDatabase().scalar(QStringLiteral("select session_user::text \"USER\"")).toString();
}

int CodigoUsuarioAtual()
{
    // The numeric oid of the session's role in pg_roles, narrowed to int.
    return int(sharedDatabase()
                   .scalar(QStringLiteral("select oid::bigint \"CODIGO_USER\" from pg_roles where rolname = session_user"))
                   .toInt());
}

db::Variant BuscaCampo(const QString& table, const QString& column, const QString& keyColumn,
                       const QString& condition, const db::Variant& key)
{
    // The key is sent as its text form, so the server compares it as text. A null key stays null,
    // and then "= :1" matches no row.
    return sharedDatabase().scalar(statementFor(table, column, keyColumn, condition),
                                   {{QStringLiteral("1"), key.isNull() ? db::Variant() : db::Variant(key.toString())}});
}

std::optional<db::Params> BuscaCampos(const QString& table, const QString& columns, const QString& keyColumn,
                                      const QString& condition, const db::Variant& key)
{
    // Unlike BuscaCampo, the key is bound with its own type. Only the first row is read, even if
    // the condition matches several rows.
    db::Result r = sharedDatabase().exec(statementFor(table, columns, keyColumn, condition), {{QStringLiteral("1"), key}});
    if (r.rowCount() == 0) return std::nullopt;
    db::Params out;
    for (int c = 0; c < r.columnCount(); ++c)
        out.push_back({r.columnName(c).toUpper(), r.isNull(0, c) ? db::Variant(QString()) : db::Variant(r.value(0, c).toString())});
    return out;
}

db::Variant ValorConfiguracao(const QString& column)
{
    // The column name is pasted into the SQL text, so it must pass the identifier check first.
    // Only the first row of CONFIG_OLVEN is read.
    requireIdentifier(column);
    return sharedDatabase().scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM OLVEN.CONFIG_OLVEN LIMIT 1"));
}

int EmpresaAtual()
{
    // The company the server-side package holds for this session.
    return int(sharedDatabase().scalar(QStringLiteral("select PKG_OLVEN.Get_Empresa() EMPRESA")).toInt());
}

double ProximoSequencial(const QString& sequence)
{
    // The name is trimmed and bound, and the server resolves it through the regclass cast, which
    // follows the search path and folds unquoted names to lower case.
    const QString name = sequence.trimmed();
    try {
        return sharedDatabase()
            .scalar(QStringLiteral("SELECT nextval(:sequencia::regclass) SEQUENCIAL"), {{QStringLiteral("sequencia"), name}})
            .toDouble();
    } catch (const std::exception&) {
        // Any failure, not only an unknown sequence, is reported as a missing sequence under the
        // trimmed name.
        throw AppError(QStringLiteral("Sequence ") + name + QStringLiteral(" não existe!"));
    }
}

void HabilitaControles(QWidget* container, bool enable)
{
    // A thin wrapper around ui::enableControls, which does the work.
    ui::enableControls(container, enable);
}

QDateTime DataHoraServidor()
{
    // Server time truncated to whole seconds, which avoids depending on the workstation clock.
    return sharedDatabase().scalar(QStringLiteral("SELECT localtimestamp(0) \"Data\"")).toDateTime();
}

bool RegistroAlterado(const db::Query* dataSet)
{
    // A null, closed or empty query counts as unchanged.
    if (!dataSet || !dataSet->active() || dataSet->isEmpty()) return false;
    const db::Query::State state = dataSet->state();
    for (int i = 0; i < dataSet->fieldCount(); ++i) {
        const db::Field& f = dataSet->field(i);
        // Calculated fields are derived from other fields, so they never count as a change.
        if (f.kind() == db::Field::Kind::Calculated) continue;
        if (f.dataType() == db::Variant::Type::Bytes && f.value() != f.oldValue()) return true;
        // Edit compares the text forms of the values. For example, a number changed from 1 to 1.0
        // may compare equal if both print the same.
        if (state == db::Query::State::Edit && f.value().toString() != f.oldValue().toString()) return true;
        // In insert mode, any field that has a value counts as a change, even one filled in by
        // default.
        if (state == db::Query::State::Insert && !f.isNull()) return true;
    }
    return false;
}

void LimpaClausulaIn(int key)
{
    // Removes every row stored under the key, whatever column holds its value.
    sharedDatabase().exec(QStringLiteral("DELETE FROM OLVEN.CLAUSULA_IN WHERE CHAVE = :Chave"), {{QStringLiteral("Chave"), key}});
}

void InsereClausulaIn(int key, const QVariant& value)
{
    QString column;
    db::Variant bound;
    // A null QVariant is mapped to UnknownType so that it falls into the default branch and
    // raises.
    switch (value.isNull() ? QMetaType::UnknownType : value.metaType().id()) {
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::UChar: case QMetaType::Char: case QMetaType::SChar:
        column = QStringLiteral("NUMERO");
        bound = value.toLongLong();
        break;
    case QMetaType::Float: case QMetaType::Double:
        column = QStringLiteral("NUMERO");
        bound = value.toDouble();
        break;
    case QMetaType::QDate: case QMetaType::QDateTime:
        column = QStringLiteral("DATA");
        bound = value.toDateTime();
        break;
    case QMetaType::QString:
        column = QStringLiteral("CARACTER");
        bound = value.toString();
        break;
    default:
        throw AppError(QStringLiteral("Tipo de dado inválido!"));
    }
    // The column name comes only from the switch above, which is what makes pasting it into the
    // SQL text acceptable.
    sharedDatabase().exec(QStringLiteral("INSERT INTO OLVEN.CLAUSULA_IN (CHAVE, ") + column + QStringLiteral(") VALUES (:chave, :valor)"),
                          {{QStringLiteral("chave"), key}, {QStringLiteral("valor"), bound}});
}

QString NomeEstacao()
{
    // ClientName is the variable a remote-desktop session sets to the client machine's name.
    const QString client = qEnvironmentVariable("ClientName");
    const QString trimmed = client.trimmed();
    // Rejects empty or placeholder values, names shorter than four characters, and text with "?"
    // or ÿ. For example, "PC1" is too short, so the host name is used instead. The host name is
    // cut to 15 characters.
    const bool unusable = trimmed.isEmpty() || trimmed == QLatin1String("Console") ||
                          trimmed == QLatin1String("MS Sans Serif") || trimmed.size() < 4 ||
                          client.contains(u'?') || client.contains(QChar(0x00FF));
    const QString name = unusable ? QSysInfo::machineHostName().left(15) : client;
    return name.toUpper();
}

QString EscolheArquivoExportacao()
{
    ui::FileChoice choice;
    choice.title = QStringLiteral("Exportar dados do grid");
    choice.filter = QStringLiteral("Excel XLSX (*.xlsx *.XLSX);;Excel XLS (*.xls *.XLS)");
    choice.defaultSuffix = QStringLiteral("Null");
    const QString name = ui::dialogs().saveFileName(choice);
    // An empty name means the user cancelled the dialog.
    if (name.isEmpty()) return {};
    // When the file already exists, any answer other than Yes returns empty, as a cancel does.
    if (QFileInfo::exists(name) &&
        ui::MessageDlg(QStringLiteral("Arquivo já existe. Deseja substituí-lo?"), ui::MsgType::Confirmation,
                       ui::Button::Yes | ui::Button::No) != ui::mrYes)
        return {};
    return name;
}

void ExportaGridExcel(QAbstractItemView* grid)
{
    const QString name = EscolheArquivoExportacao();
    if (name.isEmpty() || !grid) return;
    // The suffix is upper-cased, so "dados.xlsx" gives ".XLSX" and "A.Xls" gives ".XLS". Any other
    // suffix raises AppError and nothing is written.
    const QString extension = QLatin1Char('.') + QFileInfo(name).suffix().toUpper();
    if (extension == QLatin1String(".XLS"))
        ui::writeXls(name, ui::sheetFromView(*grid));
    else if (extension == QLatin1String(".XLSX"))
        ui::writeXlsx(name, ui::sheetFromView(*grid));
    else
        throw AppError(QStringLiteral("Extensão de arquivo não suportada!"));
    // Shown only after the writer returned without raising.
    ui::MessageDlg(QStringLiteral("Exportação do grid concluída."), ui::MsgType::Information, ui::Button::Ok);
}

double LayoutExportacaoAtivo(double id)
{
    const db::Variant ativo = sharedDatabase().scalar(
        QStringLiteral("SELECT ativo FROM olven_ven.layout_exp WHERE id_layout_exp = :id_layout_exp"),
        {{QStringLiteral("id_layout_exp"), id}});
    // A missing layout or a null flag both read as 0.
    return ativo.isNull() ? 0 : ativo.toDouble();
}

bool IntegracaoProtheusAtiva()
{
    // True when at least one API has "PROTHEUS" anywhere in its name, in any case, and has a URL.
    return sharedDatabase()
               .scalar(QStringLiteral("SELECT count(*) FROM OLVEN_MAT.INTEGRACAO_API "
                                      "WHERE UPPER(NOME) LIKE '%PROTHEUS%' AND URL IS NOT NULL"))
               .toInt() > 0;
}

namespace {

// PostgreSQL folds the letters A to Z of an unquoted name to lower case, and nothing else.
QString dobraNome(const QString& nome)
{
    // Only ASCII capitals are changed, which matches how the server folds unquoted names. For
    // example, " Pkg_Ação " becomes "pkg_ação".
    QString out = nome.trimmed();
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + ('a' - 'A'));
    return out;
}

// The routine a configured name stands for, as the catalogue names it: the name is ROUTINE,
// SCHEMA.ROUTINE or OWNER.PACKAGE.ROUTINE (a package lives in the schema named after it), each
// part folded to lower case; without a schema the first schema of the search path that has it.
// Only functions and procedures that take argumentos arguments count. Returns the call's head
// ("CALL " or "SELECT " and the schema-qualified name, quoted by the server's quote_ident), or
// nothing when the catalogue has no such routine or more than one.
std::optional<QString> rotinaDoCatalogo(db::Database& d, const QString& configurado, int argumentos)
{
    // "OWNER.PKG.ROT" becomes [owner, pkg, rot]. The owner is then dropped, leaving schema pkg and
    // routine rot. Four or more parts, or an empty part as in "a..b", give nothing before any
    // query runs.
    QStringList partes = configurado.split(u'.');
    for (QString& p : partes) p = dobraNome(p);
    if (partes.size() == 3) partes.removeFirst();
    if (partes.size() > 2 || partes.contains(QString())) return std::nullopt;
    // A routine matches when it is variadic or accepts the argument count given its default
    // arguments. For example, three parameters with one default accept 2 or 3 arguments. The rows
    // are ordered by search-path position, so LIMIT 1 keeps the first schema. The window count is
    // taken before LIMIT, so it counts every match in that schema.
    const db::Result r = d.exec(QStringLiteral(
        "SELECT quote_ident(n.nspname) || '.' || quote_ident(p.proname) AS rotina, p.prokind::text AS tipo,"
        "       count(*) OVER (PARTITION BY n.nspname) AS candidatas"
        "  FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace"
        " WHERE p.proname = :rotina AND p.prokind IN ('f', 'p')"
        "   AND (p.provariadic <> 0 OR :argumentos BETWEEN p.pronargs - p.pronargdefaults AND p.pronargs)"
        "   AND CASE WHEN CAST(:esquema AS text) IS NULL THEN n.nspname = ANY (pg_catalog.current_schemas(false))"
        "            ELSE n.nspname = :esquema END"
        " ORDER BY pg_catalog.array_position(pg_catalog.current_schemas(false), n.nspname), p.oid"
        " LIMIT 1"),
        {{QStringLiteral("rotina"), partes.last()},
         {QStringLiteral("argumentos"), argumentos},
         {QStringLiteral("esquema"), partes.size() == 2 ? partes.first() : QString()}});
    // an overloaded name is left alone rather than guessed at
    if (r.rowCount() == 0 || r.value(0, 2).toInt() != 1) return std::nullopt;
    // The catalogue kind "p" means a procedure, which must be invoked with CALL. Functions are
    // invoked with SELECT.
    return (r.value(0, 1).toString() == QLatin1String("p") ? QStringLiteral("CALL ") : QStringLiteral("SELECT ")) +
           r.value(0, 0).toString();
}

} // namespace

bool ExecutaRecursoIntegracao(TRecursoIntegracaoProtheus recurso, const QString& chave, int operacao,
                              const QString& extra)
{
    // Worked out before the try block because the error messages need it.
    const QString nome = nomeRecurso(recurso);
    QString falha; // what the user is told; empty when the routine ran
    try {
        db::Database& d = sharedDatabase();
        // Everything runs in a savepoint of the caller's transaction, so that a failure here
        // never leaves that transaction aborted.
        const bool savepoint = d.inTransaction();
        // The savepoint is set before anything else runs, so that even the configuration query's
        // failure can be undone.
        if (savepoint) d.exec(QStringLiteral("SAVEPOINT executa_recurso_integracao"));
        try {
            const QString configurado =
                d.scalar(QStringLiteral("SELECT R.STORED_PROCEDURE FROM OLVEN_MAT.INTEGRACAO_RECURSO R "
                                        "JOIN OLVEN_MAT.INTEGRACAO_API A ON A.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API "
                                        "WHERE R.NOME_RECURSO = :recurso AND UPPER(A.NOME) LIKE '%PROTHEUS%' "
                                        "AND A.URL IS NOT NULL LIMIT 1"),
                         {{QStringLiteral("recurso"), nome}})
                    .toString()
                    .trimmed();
            // An empty result covers both no configured row and a blank configured name.
            if (configurado.isEmpty()) {
                falha = QStringLiteral("Recurso (") + nome +
                        QStringLiteral(") não lozalizado no Console de Integração. Por favor verifique.");
            } else {
                static const char* const letters[] = {"I", "U", "D"};
                // Values outside 0 to 2 fall back to "I". For example, operacao 5 sends "I".
                const QString letra = QString::fromLatin1(operacao >= 0 && operacao <= 2 ? letters[operacao] : "I");
                const bool reclassificacao = recurso == TRecursoIntegracaoProtheus::riRECLASSIFICACAO;
                // the routine called is the one the catalogue names; the arguments are bound
                const std::optional<QString> rotina = rotinaDoCatalogo(d, configurado, reclassificacao ? 3 : 2);
                if (!rotina) {
                    falha = QStringLiteral("Rotina de integração (") + configurado +
                            QStringLiteral(") do recurso ") + nome + QStringLiteral(" não encontrada no banco de dados.");
                } else {
                    db::Params params{{QStringLiteral("chave"), chave}, {QStringLiteral("operacao"), letra}};
                    if (reclassificacao) params.push_back({QStringLiteral("extra"), extra});
                    // Only the routine name comes from the catalogue, quoted by the server; the
                    // key, the letter and the extra text are bound parameters.
                    d.exec(*rotina + (reclassificacao ? QStringLiteral("(:chave, :operacao, :extra)")
                                                      : QStringLiteral("(:chave, :operacao)")),
                           params);
                }
            }
            // Also reached when falha was set without any exception, so the savepoint never
            // outlives the call.
            if (savepoint) d.exec(QStringLiteral("RELEASE SAVEPOINT executa_recurso_integracao"));
        } catch (...) {
            if (savepoint) {
                try {
                    // After a server error the transaction accepts nothing until it is rolled back
                    // to the savepoint. Release then drops the savepoint.
                    d.exec(QStringLiteral("ROLLBACK TO SAVEPOINT executa_recurso_integracao"));
                    d.exec(QStringLiteral("RELEASE SAVEPOINT executa_recurso_integracao"));
                } catch (const std::exception&) {
                }
            }
            // Rethrown so that the catches below turn the error into the user's message.
            throw;
        }
    } catch (const db::DatabaseError& e) {
        // The server's own text is shown rather than the driver's wrapper.
        falha = e.serverMessage();
    } catch (const AppError& e) {
        falha = e.message();
    } catch (const std::exception& e) {
        falha = QString::fromUtf8(e.what());
    }
    // Only an empty falha counts as success. Every failure is shown as an information dialog and
    // returns false.
    if (falha.isEmpty()) return true;
    ui::MessageDlg(falha, ui::MsgType::Information, ui::Button::Ok);
    return false;
}

void OrganizaBotoes(QWidget* toolbar)
{
    // A null toolbar is ignored.
    if (!toolbar) return;
    // Buttons first take the width their caption needs in the active language.
    if (auto* bar = qobject_cast<ui::ToolBar*>(toolbar)) bar->fitButtons();
    const QList<QWidget*> children = toolbar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Tags run from 0 to the number of children less one, and further up to the highest tag
    // given, so that a button tagged beyond the child count is placed too.
    int n = int(children.size());
    for (QWidget* w : children) {
        bool ok = false;
        const int t = w->property("tag").toInt(&ok);
        if (ok && t >= n) n = t + 1;
    }
    auto withTag = [&](int tag) -> QWidget* {
        for (QWidget* w : children) {
            bool ok = false;
            // When several children share a tag, only the first found is placed.
            if (w->property("tag").toInt(&ok) == tag && ok) return w;
        }
        return nullptr;
    };
    // A strip laid out by a box layout gets its tagged buttons in tag order; hidden ones take
    // no room there anyway. A strip without layout gets its visible buttons placed side by side.
    if (auto* box = qobject_cast<QBoxLayout*>(toolbar->layout())) {
        int index = 0;
        for (int t = 0; t < n; ++t) {
            QWidget* w = withTag(t);
            if (!w) continue;
            // Removing a widget before inserting it moves it without adding it twice. Tagged
            // widgets end up first in tag order, and untagged ones follow them.
            if (box->indexOf(w) >= 0) box->removeWidget(w);
            box->insertWidget(index++, w);
        }
        return;
    }
    int x = 0;
    for (int t = 0; t < n; ++t) {
        QWidget* w = withTag(t);
        if (!w || !w->isVisibleTo(toolbar)) continue;
        // Keeps each button's own y and packs the buttons from x = 0 with no gap.
        w->move(x, w->y());
        x += w->width();
    }
}

QString ImportaParametrosSessao()
{
    db::Database& d = sharedDatabase();
    // In LIKE, "*" is a plain character, so this takes names beginning with "*BDE*", ordered by
    // n_value.
    db::Result r = d.exec(QStringLiteral("select * from olven.olven_session where name like '*BDE*%' order by n_value"));
    QStringList lines;
    // Columns are looked up by their upper-case names.
    const int nameCol = r.columnIndex(QStringLiteral("NAME")), valueCol = r.columnIndex(QStringLiteral("C_VALUE"));
    for (int row = 0; row < r.rowCount(); ++row)
        lines << r.value(row, nameCol).toString().remove(QStringLiteral("*BDE*"), Qt::CaseSensitive) + u'=' +
                     r.value(row, valueCol).toString();
    // The rows are deleted after being read, so a second call returns empty text unless something
    // stores them again.
    d.exec(QStringLiteral("delete from olven.olven_session where name like '*BDE*%'"));
    // The lines are joined with CR LF.
    return lines.join(QStringLiteral("\r\n"));
}

db::Variant EscolheVariant(const db::Variant& condition, const db::Variant& whenTrue, const db::Variant& whenFalse)
{
    bool truth = false;
    // Null values, dates and other types count as false.
    switch (condition.type()) {
    case db::Variant::Type::Integer:
    case db::Variant::Type::Decimal:
        truth = condition.toDouble() != 0;
        break;
    case db::Variant::Type::Text: {
        const QString s = condition.toString().trimmed();
        bool ok = false;
        const double d = s.toDouble(&ok);
        // Numeric text is tested against zero: " 0 " is false and "2" is true. Any other text is
        // true only when it is "true" in any case, so "yes" is false.
        truth = ok ? d != 0 : s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        break;
    }
    default:
        break;
    }
    return truth ? whenTrue : whenFalse;
}

bool RecursoIntegracaoConfigurado(const QString& api, const QString& resource)
{
    // Runs the check on the shared connection.
    return RecursoIntegracaoConfigurado(sharedDatabase(), api, resource);
}

bool RecursoIntegracaoConfigurado(db::Database& database, const QString& api, const QString& resource)
{
    // The resource name must match exactly, ignoring case. The API name needs only to contain the
    // given text, ignoring case, and must have a URL.
    return database
               .scalar(QStringLiteral("SELECT count(*) FROM OLVEN_MAT.INTEGRACAO_API A "
                                      "JOIN OLVEN_MAT.INTEGRACAO_RECURSO R ON R.ID_INTEGRACAO_API = A.ID_INTEGRACAO_API "
                                      "WHERE UPPER(R.NOME_RECURSO) = UPPER(:recurso) "
                                      "AND strpos(UPPER(A.NOME), UPPER(:api)) > 0 AND A.URL IS NOT NULL"),
                       {{QStringLiteral("recurso"), resource}, {QStringLiteral("api"), api}})
               .toInt() > 0;
}

} // namespace pcp
