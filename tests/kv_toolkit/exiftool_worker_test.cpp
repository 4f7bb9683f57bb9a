// The worker and the command protocol, against stand-in ExifTool scripts.
#include "exiftool_fixture.h"

#include "kv/exiftool.h"
#include "kv/exiftool_worker.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

using exiftool_test::install_fake_exiftool;

// Answers every command with the lines it received.
const QString echo = R"(    print map { "$_\n" } @lines;
    print "{ready$n}\n";)";

class ExiftoolWorker : public exiftool_test::fixture {};

TEST_F(ExiftoolWorker, CommandsGoOutAsArgumentLinesAndAnswersComeBackInOrder) {
    const auto fake = install_fake_exiftool(dir, echo);
    kv::exiftool_worker_init();
    QThread* thread = kv::exiftool_worker_thread();
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->objectName(), "Exiftol IO Worker");

    const kv::exif_response_ptr first = kv::exiftool::start_task("-a\n-b\n");
    const kv::exif_response_ptr second = kv::exiftool::start_task("-c\n");
    EXPECT_EQ(second->number(), first->number() + 1);
    ASSERT_TRUE(second->await(30000));
    ASSERT_TRUE(first->await(30000));
    // The empty line that "\n-execute<n>" leaves is part of the command.
    EXPECT_EQ(first->get_data(), QByteArray("-a\n-b\n\n"));
    EXPECT_EQ(second->get_data(), QByteArray("-c\n\n"));
    EXPECT_EQ(fake.received(),
              QString("-a\n-b\n\n-execute%1\n-c\n\n-execute%2\n").arg(first->number()).arg(second->number()).toUtf8());
}

TEST_F(ExiftoolWorker, StartsPerlWithTheStayOpenArguments) {
    // The stand-in reads its configuration as ExifTool does, by the name it
    // was given, and answers with its arguments and then that text.
    install_fake_exiftool(dir, R"(    print "$_\n" for @main::args;
    open(my $config, '<', $main::args[1]) or die "cannot read the configuration: $!";
    print "--- configuration\n", <$config>;
    print "{ready$n}\n";)");
    // Before the worker exists a command fails at once rather than at a
    // deadline.
    const kv::exif_response_ptr early = kv::exiftool::start_task("");
    EXPECT_FALSE(early->await(600000));
    EXPECT_EQ(early->failure(), kv::exif_error::process_not_running);

    // Nothing of the worker's goes into the temporary folder: the
    // configuration is a memory file that ExifTool reaches through the
    // descriptor it inherits, so no end of the program can leave it behind.
    const test_support::temp_dir temporary;
    const bool had_tmpdir = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray old_tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", temporary.path().toUtf8());
    kv::exiftool_worker_init();
    const kv::exif_response_ptr args = kv::exiftool::start_task("");
    const bool answered = args->await(30000);
    const QStringList left = QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (had_tmpdir)
        qputenv("TMPDIR", old_tmpdir);
    else
        qunsetenv("TMPDIR");
    ASSERT_TRUE(answered);
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();

    // The configuration comes first, as ExifTool reads it only there.
    const QByteArray answer = args->get_data();
    const QList<QByteArray> lines = answer.split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "-config");
    EXPECT_TRUE(lines[1].startsWith("/proc/self/fd/")) << lines[1].toStdString();
    const int text_at = answer.indexOf("--- configuration\n");
    ASSERT_GE(text_at, 0) << answer.toStdString();
    EXPECT_EQ(answer.mid(text_at + 18), QByteArray(kv::exiftool_config_text()));
    EXPECT_EQ(answer.mid(lines[0].size() + lines[1].size() + 2, text_at - lines[0].size() - lines[1].size() - 2),
              "-stay_open\n1\n-@\n-\n-common_args\n-charset\nfilename=utf8\n-args\n-sort\n-fast\n"
              "-userParam\nprocessOwner=" +
                  QCoreApplication::applicationName().toUtf8() + "\n");
}

TEST_F(ExiftoolWorker, AnswersAreCollectedAcrossReadsUpToTheMarker) {
    struct {
        const char* name;
        QString respond;
        QByteArray expected;
    } const cases[] = {
        {"marker split across writes",
         R"(    print "-Make=Canon\n{rea";
    select(undef, undef, undef, 0.15);
    print "dy$n";
    select(undef, undef, undef, 0.15);
    print "}\n";)",
         "-Make=Canon\n"},
        {"answer far longer than one read", R"(    print "-Long=", "x" x 200000, "\n" for 1 .. 3;
    print "{ready$n}\n";)",
         ("-Long=" + QByteArray(200000, 'x') + "\n").repeated(3)},
        {"marker text inside a value", R"(    print "-Comment=abc{ready$n}\n-Note={ready$n}x\n{ready$n}\n";)",
         "-Comment=abc{ready@}\n-Note={ready@}x\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        install_fake_exiftool(dir, c.respond);
        kv::exiftool_worker_init();
        const kv::exif_response_ptr answered = kv::exiftool::start_task("-x\n");
        ASSERT_TRUE(answered->await(30000));
        QByteArray expected = c.expected;
        expected.replace("@", QByteArray::number(answered->number()));
        EXPECT_EQ(answered->get_data(), expected);
        // The next command is answered on its own, so nothing of the first
        // answer was left behind.
        const kv::exif_response_ptr next = kv::exiftool::start_task("-y\n");
        ASSERT_TRUE(next->await(30000));
        expected = c.expected;
        expected.replace("@", QByteArray::number(next->number()));
        EXPECT_EQ(next->get_data(), expected);
        kv::exiftool::shutdown();
    }
}

TEST_F(ExiftoolWorker, SilenceRunsIntoTheDeadlineAndKeepsTheWorkerBusy) {
    install_fake_exiftool(dir, "    return;");
    kv::exiftool_worker_init();
    const kv::exif_response_ptr r = kv::exiftool::start_task("-x\n");
    int errors = 0;
    int finished = 0;
    kv::exif_error code = kv::exif_error::process_not_running;
    QObject::connect(r.get(), &kv::exif_response::error, [&](kv::exif_error e) {
        ++errors;
        code = e;
    });
    QObject::connect(r.get(), &kv::exif_response::finished, [&] { ++finished; });
    EXPECT_FALSE(r->await(150));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(code, kv::exif_error::timeout);
    EXPECT_FALSE(r->is_ready());
    // A deadline that has already passed gives the same result at once.
    EXPECT_FALSE(r->await(0));

    // The tag operations give up the same way.
    kv::exiftool::set_answer_deadline(150);
    EXPECT_TRUE(kv::exiftool::read_tags(dir.file("a.jpg"), false, false).empty());
    EXPECT_FALSE(kv::exiftool::write_tags(dir.file("a.jpg"), {{"Make", "Canon"}}));
}

TEST_F(ExiftoolWorker, AbortedResponseNeverReportsReadyButItsAnswerIsConsumed) {
    install_fake_exiftool(dir, R"(    select(undef, undef, undef, 0.1);
    print "-n=$n\n{ready$n}\n";)");
    kv::exiftool_worker_init();
    const kv::exif_response_ptr aborted = kv::exiftool::start_task("");
    aborted->abort();
    const kv::exif_response_ptr next = kv::exiftool::start_task("");
    ASSERT_TRUE(next->await(30000));
    EXPECT_EQ(next->get_data(), "-n=" + QByteArray::number(next->number()) + "\n");
    EXPECT_FALSE(aborted->is_ready());
    EXPECT_FALSE(aborted->await(30000));
}

TEST_F(ExiftoolWorker, AProcessThatIsGoneFailsEveryRequestAtOnceAndIsReportedOnce) {
    struct {
        const char* name;
        QString respond;  // empty: no script at all
    } const cases[] = {
        {"script missing", QString()},
        {"dies during a command", "    exit 3;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.respond.isEmpty())
            kv::set_exiftool_script_for_testing(dir.file("no such script"));
        else
            install_fake_exiftool(dir, c.respond);
        exiftool_test::log_capture log;
        // A deadline far beyond the test's run: only an immediate failure
        // lets these return with process_not_running.
        for (int i = 0; i < 3; ++i) {
            kv::exiftool_worker_init();
            const kv::exif_response_ptr r = kv::exiftool::start_task("-x\n");
            EXPECT_FALSE(r->await(600000));
            EXPECT_EQ(r->failure(), kv::exif_error::process_not_running);
        }
        kv::exiftool::set_answer_deadline(600000);
        EXPECT_TRUE(kv::exiftool::read_tags(dir.file("a.jpg"), false, false).empty());
        EXPECT_FALSE(kv::exiftool::write_tags(dir.file("a.jpg"), {{"Make", "Canon"}}));
        EXPECT_EQ(log.count("image metadata will not be read or written"), 1) << log.lines().join("\n").toStdString();
        EXPECT_EQ(log.count("Not writing: Process is not running."), 0);
        kv::exiftool::shutdown();
        kv::exiftool::set_answer_deadline(60000);
    }
}

TEST_F(ExiftoolWorker, ResponsesAreReleasedOnceNeitherSideNeedsThem) {
    install_fake_exiftool(dir, R"(    return if $lines[0] eq 'silent';
    print "{ready$n}\n";)");
    std::weak_ptr<kv::exif_response> answered;
    std::weak_ptr<kv::exif_response> timed_out;
    kv::exiftool_worker_init();
    {
        const kv::exif_response_ptr a = kv::exiftool::start_task("-x\n");
        answered = a;
        ASSERT_TRUE(a->await(30000));
        const kv::exif_response_ptr t = kv::exiftool::start_task("silent\n");
        timed_out = t;
        EXPECT_FALSE(t->await(100));
    }
    // The worker still holds the command in flight; shutting down lets it go.
    kv::exiftool::shutdown();
    EXPECT_TRUE(answered.expired());
    EXPECT_TRUE(timed_out.expired());
}

TEST_F(ExiftoolWorker, ShutdownStopsEverythingAndTheNextUseStartsAgain) {
    install_fake_exiftool(dir, echo);
    kv::exiftool_worker_init();
    kv::exiftool_worker* first = kv::exiftool_worker_instance();
    ASSERT_NE(first, nullptr);
    kv::exiftool_worker_init();
    EXPECT_EQ(kv::exiftool_worker_instance(), first);
    const kv::exif_response_ptr before = kv::exiftool::start_task("-x\n");
    ASSERT_TRUE(before->await(30000));

    exiftool_test::log_capture log;
    kv::exiftool::shutdown();
    EXPECT_EQ(kv::exiftool_worker_instance(), nullptr);
    EXPECT_EQ(kv::exiftool_worker_thread(), nullptr);
    EXPECT_EQ(log.count("Worker shutdown: Ok"), 1);
    // Closing on purpose is no failure to report.
    EXPECT_EQ(log.count("image metadata will not be read or written"), 0);
    kv::exiftool::shutdown();  // nothing left to stop

    kv::exiftool_worker_init();
    EXPECT_NE(kv::exiftool_worker_instance(), nullptr);
    const kv::exif_response_ptr after = kv::exiftool::start_task("-y\n");
    ASSERT_TRUE(after->await(30000));
    EXPECT_GT(after->number(), before->number());
    EXPECT_EQ(after->get_data(), "-y\n\n");
}

TEST_F(ExiftoolWorker, QuittingTheApplicationShutsTheWorkerDown) {
    install_fake_exiftool(dir, echo);
    kv::exiftool_worker_init();
    ASSERT_NE(kv::exiftool_worker_instance(), nullptr);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();  // emits aboutToQuit on its way out
    EXPECT_EQ(kv::exiftool_worker_instance(), nullptr);
    EXPECT_EQ(kv::exiftool_worker_thread(), nullptr);
}

TEST_F(ExiftoolWorker, ShutdownEndsAProcessThatIgnoresTheCloseCommand) {
    install_fake_exiftool(dir, R"(    print "{ready$n}\n";
    while (1) { sleep 1; })");
    kv::exiftool_worker worker;
    ASSERT_TRUE(worker.start());
    // busy: the command in flight is never answered
    worker.add_task(std::make_shared<kv::exif_response>(7), "-x\n");
    EXPECT_TRUE(worker.shutdown());
}

}  // namespace
