// The Windows-only code, run on Windows (or under Wine): the close request
// other processes send as a window message, the settings file readable by its
// owner only, the local files under a working folder written with "\", and a
// workbook saved under a Hangul name.
#include "link/LocalFiles.h"
#include "platform/CloseRequest.h"
#include "records/XlsxExport.h"
#include "support/TestPlatform.h"
#include "util/IniFile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

namespace {

class CountingWindow : public QWidget {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++closes;
        QWidget::closeEvent(event);
    }
};

// The current user's SID, as the process token names it.
QByteArray currentUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    QByteArray buffer(static_cast<qsizetype>(size), 0);
    const bool ok = GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    CloseHandle(token);
    if (!ok)
        return {};
    const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    return QByteArray(static_cast<const char*>(sid), static_cast<qsizetype>(GetLengthSid(sid)));
}

} // namespace

class TestWindowsPlatform : public QObject {
    Q_OBJECT

private slots:
    // Sent straight to the window's procedure, as another process holding
    // its handle would; only WM_USER + 1 with 32777 closes.
    void closeRequest_data() {
        QTest::addColumn<uint>("message");
        QTest::addColumn<qulonglong>("wParam");
        QTest::addColumn<bool>("closes");
        QTest::newRow("WM_USER + 1, 32777") << uint(WM_USER + 1) << qulonglong(32777) << true;
        QTest::newRow("WM_USER + 1, 32776") << uint(WM_USER + 1) << qulonglong(32776) << false;
        QTest::newRow("WM_USER + 2, 32777") << uint(WM_USER + 2) << qulonglong(32777) << false;
    }
    void closeRequest() {
        QFETCH(uint, message);
        QFETCH(qulonglong, wParam);
        QFETCH(bool, closes);
        TestPlatform platform;
        CountingWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CloseRequest::install(&window);
        SendMessageW(reinterpret_cast<HWND>(window.winId()), message, static_cast<WPARAM>(wParam), 0);
        QCOMPARE(window.closes, closes ? 1 : 0);
        QCOMPARE(window.isVisible(), !closes);
    }

    // Posted to the window's queue, with a box open: the box is cancelled
    // first, then the window closes once.
    void postedCloseRequestWithBoxOpen() {
        TestPlatform platform;
        CountingWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CloseRequest::install(&window);
        QDialog box(&window);
        box.setModal(true);
        box.show();
        QTRY_COMPARE(QApplication::activeModalWidget(), &box);
        PostMessageW(reinterpret_cast<HWND>(window.winId()), WM_USER + 1, 32777, 0);
        QTRY_VERIFY(!window.isVisible());
        QVERIFY(!box.isVisible());
        QCOMPARE(window.closes, 1);
    }

    // The settings file holds a password: its access list names its owner
    // alone, with nothing inherited from the folder.
    void settingsFileOwnerOnly() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = QDir::toNativeSeparators(dir.filePath(QStringLiteral("Quorvel.ini")));
        IniFile ini(path);
        ini.writeString(QStringLiteral("login"), QStringLiteral("password"), QStringLiteral("비밀 1234"));
        QVERIFY(ini.save());

        PACL dacl = nullptr;
        PSECURITY_DESCRIPTOR sd = nullptr;
        const std::wstring wide = path.toStdWString();
        QCOMPARE(GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                       &dacl, nullptr, &sd),
                 DWORD(ERROR_SUCCESS));
        // Every entry that grants anything grants it to the owner.
        QVERIFY(dacl);
        int ownerEntries = 0;
        QStringList others;
        for (DWORD i = 0; i < dacl->AceCount; ++i) {
            void* ace = nullptr;
            QVERIFY(GetAce(dacl, i, &ace));
            auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
            if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE)
                continue;
            const PSID aceSid = &allowed->SidStart;
            const QByteArray sid(static_cast<const char*>(aceSid), static_cast<qsizetype>(GetLengthSid(aceSid)));
            if (sid == currentUserSid()) {
                ++ownerEntries;
                continue;
            }
            LPWSTR text = nullptr;
            ConvertSidToStringSidW(aceSid, &text);
            others << QString::fromWCharArray(text ? text : L"?");
            LocalFree(text);
        }
        LocalFree(sd);
        QCOMPARE(ownerEntries, 1);
        // Wine keeps an entry of its own beside the one asked for; only a real
        // Windows shows the list as the file system enforces it.
        if (!others.isEmpty() && GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
            QSKIP(qPrintable(QStringLiteral("under Wine the list also names %1").arg(others.join(u','))));
        QCOMPARE(others, QStringList());
        // The owner still reads it.
        QCOMPARE(IniFile(path).readString(QStringLiteral("login"), QStringLiteral("password")),
                 QStringLiteral("비밀 1234"));
    }

    // A working folder as Windows names it ("C:\...\work"): the phrase file
    // lies under it with "\" throughout and is written and read back.
    void localFilesUnderBackslashFolder() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString work = QDir::toNativeSeparators(dir.path());
        QVERIFY(work.contains(u'\\'));
        const QString note = LocalFiles::phraseFilePath(work);
        QCOMPARE(note, work + QStringLiteral("\\db\\note.txt"));
        QVERIFY(QDir(work).mkpath(QStringLiteral("db")));
        LocalTextFile file{note};
        QCOMPARE(LocalFiles::load(file).outcome, LocalFileRead::Missing);
        QString error;
        QVERIFY2(LocalFiles::save(file, QStringLiteral("웻지감자\r\n둘쨰날\r\n"), &error), qPrintable(error));
        LocalTextFile again{note};
        const LocalFileRead read = LocalFiles::load(again);
        QCOMPARE(read.outcome, LocalFileRead::Read);
        QCOMPARE(read.text, QStringLiteral("웻지감자\r\n둘쨰날\r\n"));
    }

    // A workbook named in Hangul, in a folder named in Hangul, lands under
    // exactly that name (the library's file calls must take a wide name).
    void workbookUnderHangulName() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("상담 자료")));
        const QString path =
            QDir::toNativeSeparators(dir.filePath(QStringLiteral("상담 자료/연락처_웻지감자.xlsx")));
        XlsxExport::Table table;
        table.sheetName = QStringLiteral("연락처");
        table.columns = {{QStringLiteral("이름"), 150, XlsxExport::Column::Kind::Text}};
        table.rowCount = 1;
        table.cell = [](int, int) { return QStringLiteral("둘쨰날"); };
        QCOMPARE(XlsxExport::write(path, table), QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(2), QByteArray("PK"));
        QCOMPARE(QDir(dir.filePath(QStringLiteral("상담 자료"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("연락처_웻지감자.xlsx")});
    }
};

int main(int argc, char* argv[]) {
    // The close request is a window message: it needs the real Windows
    // platform, not the offscreen one the other tests use.
    qputenv("QT_QPA_PLATFORM", "windows");
    QApplication app(argc, argv);
    TestWindowsPlatform test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_windows_platform.moc"
