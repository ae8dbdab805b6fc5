// Runs the asset generator as the build does and checks that what it writes is
// what the game and the browser component can load.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The names passed to the generator. The first test demands that the files written equal this list
// plus BrowserAssets exactly, so a new asset must be added here too.
const QStringList GameAssets = {"sidestopper.wav", "waterdrop.wav",  "energypod.wav",
                                 "wall_left.png",   "wall_right.png", "velmor.png",
                                 "velmor_logo.bmp"};
const QStringList BrowserAssets = {"roamwell.png",    "roamwell16.png",  "tb_back.png",
                                    "tb_forward.png",  "tb_stop.png",     "tb_refresh.png",
                                    "tb_home.png",     "tb_search.png",   "tb_sitepins.png",
                                    "roamwell_about.jpg"};

// Holds the exit code, stdout and stderr of one run. The exit code is -1 when the run timed out or
// did not exit normally, so a crash never reads as 0.
struct RunResult {
    int exitCode;
    QByteArray out;
    QByteArray err;
};

// Runs the binary whose path the build puts in ASSETGEN_PATH and waits up to 60 s. On a timeout it
// returns -1, with "did not finish" as the error text.
RunResult RunGenerator(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(ASSETGEN_PATH), args);
    if (!p.waitForFinished(60000))
        return {-1, {}, "did not finish"};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// Returns an empty array when the file cannot be opened. ParseWave then rejects it, being under 12
// bytes, and the byte comparisons see it as empty.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The little-endian number that the bytes of b from `at` on spell.
template <class T>
T LittleEndianAt(const QByteArray& b, int at)
{
    // Builds the value from the highest byte down, shifting left each time, so the byte at `at`
    // ends lowest. For example, 34 12 gives 0x12, then 0x1200 | 0x34 = 0x1234. The caller must
    // ensure that sizeof(T) bytes exist from `at` on.
    T value = 0;
    for (int i = int(sizeof(T)) - 1; i >= 0; --i)
        value = T(value << 8 | quint8(b.at(at + i)));
    return value;
}
quint16 Le16(const QByteArray& b, int at) { return LittleEndianAt<quint16>(b, at); }
quint32 Le32(const QByteArray& b, int at) { return LittleEndianAt<quint32>(b, at); }

// The format fields come from the "fmt " chunk. Samples are filled only from a 16-bit "data"
// chunk.
struct Wave {
    quint32 riffSize = 0;
    quint16 format = 0, channels = 0, blockAlign = 0, bits = 0;
    quint32 rate = 0, byteRate = 0;
    std::vector<double> samples;   // -1 .. 1
};

// Walks the chunks as a player would, rather than assuming a 44-byte header.
std::optional<Wave> ParseWave(const QByteArray& b)
{
    // Needs at least the 12-byte RIFF header: the tag, the size and the form type.
    if (b.size() < 12 || b.left(4) != "RIFF" || b.mid(8, 4) != "WAVE")
        return std::nullopt;
    Wave w;
    w.riffSize = Le32(b, 4);
    bool haveFormat = false, haveData = false;
    // Each chunk is an 8-byte header (id, then little-endian size) followed by its body. The loop
    // ends when fewer than 8 bytes remain.
    for (int at = 12; at + 8 <= b.size();) {
        const QByteArray id = b.mid(at, 4);
        const quint32 size = Le32(b, at + 4);
        // A chunk claiming more bytes than the file holds rejects the whole file. Doing the sum in
        // qint64 keeps a huge size from wrapping int.
        if (at + 8 + qint64(size) > b.size())
            return std::nullopt;
        // Field offsets inside the fmt body: format at 0, channels at 2, rate at 4, byte rate at
        // 8, block align at 12, bits at 14.
        if (id == "fmt " && size >= 16) {
            w.format = Le16(b, at + 8);
            w.channels = Le16(b, at + 10);
            w.rate = Le32(b, at + 12);
            w.byteRate = Le32(b, at + 16);
            w.blockAlign = Le16(b, at + 20);
            w.bits = Le16(b, at + 22);
            haveFormat = true;
        } else if (id == "data" && haveFormat && w.bits == 16) {
            // Stepping while i + 1 < size ignores an odd trailing byte. Dividing by 32768 maps
            // -32768 to -1 and 32767 to just under 1.
            for (quint32 i = 0; i + 1 < size; i += 2)
                w.samples.push_back(qint16(Le16(b, at + 8 + int(i))) / 32768.0);
            haveData = true;
        }
        // Chunk bodies are padded to even length, so a 17-byte chunk advances 8 + 17 + 1 = 26
        // bytes.
        at += 8 + int(size) + int(size % 2);
    }
    if (!haveFormat || !haveData)
        return std::nullopt;
    return w;
}

// Zero crossings per second over a stretch: a rough measure of pitch.
double CrossingRate(const std::vector<double>& s, double from, double to, int rate)
{
    // Seconds become sample indices, with the end clamped to the sample count. For example,
    // 0.02..0.2 s at 22050 Hz covers samples 441 to 4410. A sine of f Hz crosses zero 2f times a
    // second.
    const size_t a = size_t(from * rate), b = std::min(s.size(), size_t(to * rate));
    int crossings = 0;
    for (size_t i = a + 1; i < b; ++i)
        if ((s[i - 1] < 0) != (s[i] < 0))
            ++crossings;
    return crossings / (to - from);
}

// Every test reads the output of one generator run made in SetUpTestSuite.
class AssetgenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Static because QCoreApplication keeps references to argc and argv for as long as it
        // lives.
        static int argc = 1;
        static char name[] = "assetgen_test";
        static char* argv[] = {name, nullptr};
        // Reuses an application that already exists and makes one only when there is none.
        if (!QCoreApplication::instance())
            app = std::make_unique<QCoreApplication>(argc, argv);
        // Writes every asset into a fresh temporary folder in one run. Only the first test asserts
        // that run's exit code.
        dir = std::make_unique<QTemporaryDir>();
        first = RunGenerator(QStringList{dir->path()} + GameAssets + BrowserAssets);
    }
    static void TearDownTestSuite()
    {
        // Removes the temporary folder and everything the generator wrote into it.
        dir.reset();
        app.reset();   // before Qt's own globals go at exit
    }

    static QString Path(const QString& name) { return dir->filePath(name); }

    static inline std::unique_ptr<QCoreApplication> app;
    static inline std::unique_ptr<QTemporaryDir> dir;
    static inline RunResult first;
};

TEST_F(AssetgenTest, WritesEveryNamedFileAndNothingElse)
{
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const QStringList written = QDir(dir->path()).entryList(QDir::Files);
    EXPECT_EQ(QSet<QString>(written.begin(), written.end()),
              QSet<QString>(GameAssets.begin(), GameAssets.end())
                  + QSet<QString>(BrowserAssets.begin(), BrowserAssets.end()));

    // --list prints one name per line. Every requested name must appear among them; extra names
    // are allowed.
    const RunResult list = RunGenerator({"--list"});
    ASSERT_EQ(list.exitCode, 0);
    const QStringList known = QString::fromUtf8(list.out).split('\n', Qt::SkipEmptyParts);
    for (const QString& name : GameAssets + BrowserAssets)
        EXPECT_TRUE(known.contains(name)) << name.toStdString();
}

TEST_F(AssetgenTest, SoundsAreMono16BitPcmOfTheirLengthsWithQuietEnds)
{
    struct Expect {
        const char* name;
        double minSeconds, maxSeconds;
    };
    for (const Expect& e : {Expect{"sidestopper.wav", 0.7, 0.9}, Expect{"waterdrop.wav", 0.1, 0.2},
                            Expect{"energypod.wav", 0.3, 0.4}}) {
        SCOPED_TRACE(e.name);
        const QByteArray bytes = ReadFile(Path(e.name));
        const std::optional<Wave> w = ParseWave(bytes);
        ASSERT_TRUE(w);
        // The RIFF size counts every byte after the first 8.
        EXPECT_EQ(w->riffSize, quint32(bytes.size() - 8));
        EXPECT_EQ(w->format, 1);
        EXPECT_EQ(w->channels, 1);
        // Mono 16-bit at 22050 Hz gives 2 bytes per frame and 22050 × 2 = 44100 bytes a second.
        EXPECT_EQ(w->rate, 22050u);
        EXPECT_EQ(w->bits, 16);
        EXPECT_EQ(w->blockAlign, 2);
        EXPECT_EQ(w->byteRate, 44100u);

        // For example, 17640 samples at 22050 Hz is 0.8 s, within sidestopper's range.
        const double seconds = double(w->samples.size()) / w->rate;
        EXPECT_GE(seconds, e.minSeconds);
        EXPECT_LE(seconds, e.maxSeconds);

        double peak = 0;
        for (double v : w->samples)
            peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.3) << "too quiet to hear";
        EXPECT_LT(peak, 0.99) << "clipped";
        // Faded in and out: the first and last samples sit near silence, so no click.
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_LT(std::abs(w->samples[i]), 0.01);
            EXPECT_LT(std::abs(w->samples[w->samples.size() - 1 - i]), 0.01);
        }
    }
}

TEST_F(AssetgenTest, GameOverFallsInPitchAndTheDropRises)
{
    const std::optional<Wave> over = ParseWave(ReadFile(Path("sidestopper.wav")));
    const std::optional<Wave> drop = ParseWave(ReadFile(Path("waterdrop.wav")));
    ASSERT_TRUE(over && drop);
    // Pitch is compared over two 0.18 s windows: the game-over sound must start at over 1.5 times
    // the crossing rate of its end. The drop's early window must cross less often than its later
    // one.
    EXPECT_GT(CrossingRate(over->samples, 0.02, 0.2, 22050),
              1.5 * CrossingRate(over->samples, 0.5, 0.68, 22050));
    EXPECT_LT(CrossingRate(drop->samples, 0.005, 0.03, 22050),
              CrossingRate(drop->samples, 0.05, 0.1, 22050));
}

TEST_F(AssetgenTest, PicturesLoadAtTheirSizes)
{
    struct Expect {
        const char* name;
        const char* format;
        int width, height;
    };
    // The format names are those QImageReader reports, so a .jpg file is expected as "jpeg".
    const Expect all[] = {
        {"wall_left.png", "png", 80, 520},   {"wall_right.png", "png", 20, 520},
        {"velmor.png", "png", 64, 64},        {"velmor_logo.bmp", "bmp", 450, 116},
        {"roamwell.png", "png", 32, 32},      {"roamwell16.png", "png", 16, 16},
        {"tb_back.png", "png", 24, 24},       {"tb_forward.png", "png", 24, 24},
        {"tb_stop.png", "png", 24, 24},       {"tb_refresh.png", "png", 24, 24},
        {"tb_home.png", "png", 24, 24},       {"tb_search.png", "png", 24, 24},
        {"tb_sitepins.png", "png", 24, 24},   {"roamwell_about.jpg", "jpeg", 139, 214},
    };
    for (const Expect& e : all) {
        SCOPED_TRACE(e.name);
        QImageReader reader(Path(e.name));
        EXPECT_EQ(reader.format(), QByteArray(e.format));
        const QImage img = reader.read();
        ASSERT_FALSE(img.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(img.size(), QSize(e.width, e.height));
        // Something was drawn: a blank or single-colour picture is a failed rendering.
        QSet<QRgb> colours;
        // Stops scanning rows once 16 colours are seen. The row in progress is finished, so the
        // set may hold more than 16.
        for (int y = 0; y < img.height() && colours.size() < 16; ++y)
            for (int x = 0; x < img.width(); ++x)
                colours.insert(img.pixel(x, y));
        EXPECT_GE(colours.size(), 16);
    }
}

TEST_F(AssetgenTest, LogoIsAnUncompressed24BitBitmap)
{
    // A 14-byte file header plus a 40-byte info header makes 54. Width and height are signed at
    // offsets 18 and 22, and a positive height means rows are stored bottom-up. Compression 0
    // means uncompressed.
    const QByteArray b = ReadFile(Path("velmor_logo.bmp"));
    ASSERT_GE(b.size(), 54);
    EXPECT_EQ(b.left(2), "BM");
    EXPECT_EQ(Le32(b, 2), quint32(b.size()));
    EXPECT_EQ(Le32(b, 10), 54u);
    EXPECT_EQ(Le32(b, 14), 40u);
    EXPECT_EQ(qint32(Le32(b, 18)), 450);
    EXPECT_EQ(qint32(Le32(b, 22)), 116);
    EXPECT_EQ(Le16(b, 26), 1);
    EXPECT_EQ(Le16(b, 28), 24);
    EXPECT_EQ(Le32(b, 30), 0u);
    // Each row is padded to a multiple of 4 bytes. 1350 becomes 1352, and 54 + 1352 × 116 =
    // 156886.
    EXPECT_EQ(b.size(), 54 + 1352 * 116);   // 450 * 3 bytes padded to 1352 per row
}

TEST_F(AssetgenTest, IconsAndGlyphsStandOnATransparentGround)
{
    for (const QString& name : QStringList{"velmor.png", "roamwell.png", "roamwell16.png", "tb_back.png",
                                           "tb_forward.png", "tb_stop.png", "tb_refresh.png", "tb_home.png",
                                           "tb_search.png", "tb_sitepins.png"}) {
        SCOPED_TRACE(name.toStdString());
        // Converting to ARGB32 lets qAlpha read any stored format. A picture without alpha becomes
        // fully opaque and fails the corner checks.
        const QImage img = QImage(Path(name)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(img.pixel(img.width() - 1, img.height() - 1)), 0);
        int opaque = 0, clear = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const int a = qAlpha(img.pixel(x, y));
                opaque += a == 255;
                clear += a == 0;
            }
        // Partly transparent pixels count toward neither total. For a 24×24 icon, area / 10 is 57,
        // so each count must exceed 57.
        const int area = img.width() * img.height();
        EXPECT_GT(opaque, area / 10) << "glyph too faint or too small";
        EXPECT_GT(clear, area / 10) << "background not transparent";
    }
}

// A second run into another folder must give identical bytes.
TEST_F(AssetgenTest, SecondRunWritesTheSameBytes)
{
    QTemporaryDir again;
    ASSERT_EQ(RunGenerator(QStringList{again.path()} + GameAssets + BrowserAssets).exitCode, 0);
    for (const QString& name : GameAssets + BrowserAssets) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray before = ReadFile(Path(name));
        // An empty file fails here, so two missing files cannot pass as equal.
        EXPECT_FALSE(before.isEmpty());
        EXPECT_EQ(before, ReadFile(again.filePath(name)));
    }
}

TEST_F(AssetgenTest, UnknownNameFailsAndWritesNothing)
{
    QTemporaryDir out;
    // A known name with an unknown one must fail, name the bad one on stderr, and write nothing,
    // not even the valid file.
    const RunResult r = RunGenerator({out.path(), "velmor.png", "velmor.gif"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("velmor.gif"));
    EXPECT_FALSE(QFile::exists(out.filePath("velmor.png")));

    // Running with no arguments, or with only an output folder, must fail too.
    EXPECT_NE(RunGenerator({}).exitCode, 0);
    EXPECT_NE(RunGenerator({out.path()}).exitCode, 0);
}

} // namespace
