// pcp-host --tour on the demo plant, as a planner of it: every screen of the tour's table is
// pictured, no picture is blank, and the index shows each of them. One language (English) keeps
// the run short; the three differ only in their texts.
#include "db/application_user.h"
#include "support/test_database.h"
#include "tour.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pcp;

namespace {

// An image is blank when every pixel equals the top-left one. A 0×0 image counts as blank.
bool blank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0)) return false;
    return true;
}

class ScreenTour : public test::DatabaseTest {};

TEST_F(ScreenTour, PicturesEveryScreenOnTheDemoPlant)
{
    // pcp-db seeds the demo plant into this test's database. A non-zero code stops the test and
    // shows its stderr.
    const test::ProgramRun seeded = test::runPcpDb(databaseName(), {QStringLiteral("seed-demo")});
    ASSERT_EQ(seeded.code, 0) << seeded.err.toStdString();
    // A planner of this run, working as the demo planner does (role names are the cluster's, so
    // the demo's own planner is left as it is).
    test::ApplicationUser planner(db(), QStringLiteral("TOUR"));
    const db::Params who{{QStringLiteral("u"), planner.name()}};
    // The employee row takes max(id_funcionario) + 1 as its id, keeping the demo planner's name
    // and flag.
    for (const char* sql : {
             "INSERT INTO olven.empresa_usuario (usuario, codigo_empresa)"
             " SELECT :u, codigo_empresa FROM olven.empresa_usuario WHERE usuario = 'PLANEJADOR'",
             "INSERT INTO olven_pcp.usuario_linha_producao (usuario, id_linha_producao)"
             " SELECT :u, id_linha_producao FROM olven_pcp.usuario_linha_producao WHERE usuario = 'PLANEJADOR'",
             "INSERT INTO olven_pcp.parametro_usuario_liberacao (usuario, tipo_permissao)"
             " SELECT :u, tipo_permissao FROM olven_pcp.parametro_usuario_liberacao WHERE usuario = 'PLANEJADOR'",
             "INSERT INTO olven_pcp.parametro_lote_usuario (id_parametro_lote, usuario)"
             " SELECT id_parametro_lote, :u FROM olven_pcp.parametro_lote_usuario WHERE usuario = 'PLANEJADOR'",
             "INSERT INTO olven_rh.funcionario (id_funcionario, nome, username, encerrar_ordem_producao)"
             " SELECT (SELECT max(id_funcionario) + 1 FROM olven_rh.funcionario), nome, :u, encerrar_ordem_producao"
             " FROM olven_rh.funcionario WHERE username = 'PLANEJADOR'"})
        db().exec(QString::fromLatin1(sql), who);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const test::ServerInfo& s = test::server();
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password goes through PGPASSWORD, so it never appears in the command line.
    env.insert(QStringLiteral("PGPASSWORD"), planner.password());
    // The offscreen platform lets the host draw its screens without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(PCP_BINARY_DIR "/pcp-host"),
               {QStringLiteral("--db"), QStringLiteral("host=%1 port=%2 user=%3 dbname=%4").arg(s.host, s.port, planner.name(), databaseName()),
                QStringLiteral("--language"), QStringLiteral("3"), QStringLiteral("--tour"), dir.path()});
    // Up to 600000 ms (ten minutes) for the whole tour.
    ASSERT_TRUE(host.waitForFinished(600000));
    const QString out = QString::fromUtf8(host.readAllStandardOutput() + host.readAllStandardError());
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0) << out.toStdString();

    QFile tsv(QDir(dir.path()).filePath(QStringLiteral("tour.tsv")));
    ASSERT_TRUE(tsv.open(QIODevice::ReadOnly)) << out.toStdString();
    QFile html(QDir(dir.path()).filePath(QStringLiteral("index.html")));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString index = QString::fromUtf8(html.readAll());

    QSet<QString> pictured;
    QStringList shots;
    // The first line is a header, skipped by mid(1). Each row has five tab-separated fields:
    // screen id, shot name, language code, picture file relative to dir, and the reason it was not
    // pictured.
    const QStringList lines = QString::fromUtf8(tsv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& line : lines.mid(1)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        ASSERT_EQ(f.size(), 5) << line.toStdString();
        const QString& shot = f[1];
        const QString& file = f[3];
        EXPECT_EQ(f[2], QStringLiteral("en")) << shot.toStdString();
        EXPECT_FALSE(file.isEmpty()) << shot.toStdString() << " was not pictured: " << f[4].toStdString();
        // A row without a file is already a failure; skipping it keeps the image checks from
        // piling up further failures.
        if (file.isEmpty()) continue;
        pictured << f[0];
        shots << shot;
        const QImage image(QDir(dir.path()).filePath(file));
        ASSERT_FALSE(image.isNull()) << file.toStdString() << " is no image";
        EXPECT_GT(image.width(), 100) << file.toStdString();
        EXPECT_FALSE(blank(image)) << file.toStdString() << " is blank";
        // The index must link each picture by its relative file name.
        EXPECT_TRUE(index.contains(QStringLiteral("href=\"%1\"").arg(file))) << file.toStdString() << " is not in the index";
    }
    // Every screen in the tour's table must appear in at least one pictured row.
    for (const tour::Screen& screen : tour::screens())
        EXPECT_TRUE(pictured.contains(QString::fromUtf8(screen.id))) << screen.id << " has no picture";
    // Every tab of the editors is a picture of its own.
    for (const char* tab : {"editor-desossa-tabitensproduzir", "editor-desossa-tabmateriaprima", "editor-desossa-tbinsumos",
                            "editor-desossa-tbfechamento", "editor-beneficiamento-tb_beneficiamentoex",
                            "ordem-mae-membros-taboutrosinsumos"})
        EXPECT_TRUE(shots.contains(QString::fromLatin1(tab))) << tab;
}

} // namespace
