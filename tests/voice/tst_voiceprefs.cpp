/*
 * Checks how voice preferences survive the trip between a JSON text in QSettings and the record
 * the program works with. Most tests share one settings key: a row puts raw text there, calls the
 * load or save function, and compares the fields or the stored text. Loading is expected to repair
 * each field separately, while saving merges a patch over a fresh load and writes the patched
 * values unclamped. The key is cleared before every test row, and test mode has to be on before
 * the first access so that the user's own settings stay untouched. The remaining tests call the
 * helpers for sensitivity, mute flags, volumes and number text directly, without storage.
 */
#include "prefs/JsonText.h"
#include "prefs/VoicePrefs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <cmath>
#include <limits>

using namespace zarimok;

// Lets the data tables hold these types as columns and fetch them back by type.
Q_DECLARE_METATYPE(zarimok::VoicePrefs)
Q_DECLARE_METATYPE(zarimok::VoicePrefsPatch)

namespace {

// What loading ought to give, built from a few overrides of the defaults.
VoicePrefs prefs(QString micId = {}, QString speakerId = {}, QJsonObject volumes = {},
                 double sensitivity = 0.68, bool noise = true)
{
    // Sets the first five fields only, which are the ones loadNormalisesEachField compares; the
    // talk fields have a test of their own.
    return {std::move(micId), std::move(speakerId), std::move(volumes), sensitivity, noise};
}

// Text that does not parse gives an empty object and no error, so a typo in an expected literal
// shows up as a mismatch with {}.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Opens the settings afresh on each call. The location depends on the standard paths test mode, so
// nothing may call this before initTestCase has switched it on.
QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Zarimok"),
                     QStringLiteral("Zarimok"));
}

// An invalid QVariant stands for "nothing stored".
void putStored(const QVariant &text)
{
    QSettings settings = store();
    // QVariant(QString()) is valid and stores an empty text, while QVariant() removes the key; the
    // rows "empty text" and "nothing stored" rely on that difference.
    if (text.isValid())
        settings.setValue(kVoicePrefsKey.toString(), text);
    else
        settings.remove(kVoicePrefsKey.toString());
    // Writes the change out before the caller goes on to load or save.
    settings.sync();
}

// A missing key reads as an empty string, so this cannot tell "nothing stored" from an empty text.
QString storedText()
{
    return store().value(kVoicePrefsKey.toString()).toString();
}

} // namespace

class TestVoicePrefs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Must come before the check below, which is itself the first use of the settings. If that
        // check fails, Qt Test runs none of the test functions, and so nothing is written.
        QStandardPaths::setTestModeEnabled(true);
        // Never touch the real user's preferences.
        QVERIFY2(store().fileName().contains(QLatin1String(".qttest")),
                 qPrintable(store().fileName()));
    }
    // Runs before each data row as well as each plain test, so no row sees what an earlier one
    // saved.
    void init() { putStored({}); }

    void loadNormalisesEachField_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<VoicePrefs>("expected");

        // The level 0 is there on purpose: it has to come back as a stored 0 and not be taken for
        // a missing value.
        const QJsonObject levels = object(R"({"u1":0.5,"screen:u1":0})");
        QTest::newRow("nothing stored") << QVariant() << prefs();
        QTest::newRow("empty text") << QVariant(QString()) << prefs();
        QTest::newRow("not JSON") << QVariant(QStringLiteral("abc")) << prefs();
        QTest::newRow("JSON null") << QVariant(QStringLiteral("null")) << prefs();
        QTest::newRow("JSON number") << QVariant(QStringLiteral("5")) << prefs();
        QTest::newRow("JSON array") << QVariant(QStringLiteral("[1,2]")) << prefs();
        // The micId is complete before the text breaks off, yet it is not salvaged: a text that
        // does not parse gives the defaults throughout.
        QTest::newRow("truncated object")
            << QVariant(QStringLiteral(R"({"micId":"m1","speakerId")")) << prefs();
        QTest::newRow("complete record")
            << QVariant(QStringLiteral(
                   R"({"micId":"m1","speakerId":"s1","volumes":{"u1":0.5,"screen:u1":0},)"
                   R"("micSensitivity":0.3,"noiseSuppression":false})"))
            << prefs(QStringLiteral("m1"), QStringLiteral("s1"), levels, 0.3, false);
        QTest::newRow("empty object") << QVariant(QStringLiteral("{}")) << prefs();
        QTest::newRow("null devices")
            << QVariant(QStringLiteral(R"({"micId":null,"speakerId":null})")) << prefs();
        // A bad field costs only itself: the number 5 becomes an empty micId, while the speakerId
        // beside it still loads.
        QTest::newRow("device id that is not text")
            << QVariant(QStringLiteral(R"({"micId":5,"speakerId":"s1"})"))
            << prefs(QString(), QStringLiteral("s1"));
        // Numbers outside 0.05 to 1 move to the nearer bound, so 0.01 loads as 0.05 and 3 as 1.
        QTest::newRow("sensitivity below range")
            << QVariant(QStringLiteral(R"({"micSensitivity":0.01})")) << prefs({}, {}, {}, 0.05);
        QTest::newRow("sensitivity above range")
            << QVariant(QStringLiteral(R"({"micSensitivity":3})")) << prefs({}, {}, {}, 1);
        // A number in quotes is not parsed: "0.5" gives the default 0.68, not 0.5.
        QTest::newRow("sensitivity as text")
            << QVariant(QStringLiteral(R"({"micSensitivity":"0.5"})")) << prefs();
        QTest::newRow("sensitivity null")
            << QVariant(QStringLiteral(R"({"micSensitivity":null})")) << prefs();
        QTest::newRow("sensitivity on the bound")
            << QVariant(QStringLiteral(R"({"micSensitivity":0.05})")) << prefs({}, {}, {}, 0.05);
        // Only a JSON false switches suppression off. The text "false", 0 and null all leave it
        // on, so a plain truthiness test in the loader would break these rows.
        QTest::newRow("noise suppression as text false")
            << QVariant(QStringLiteral(R"({"noiseSuppression":"false"})")) << prefs();
        QTest::newRow("noise suppression 0")
            << QVariant(QStringLiteral(R"({"noiseSuppression":0})")) << prefs();
        QTest::newRow("noise suppression null")
            << QVariant(QStringLiteral(R"({"noiseSuppression":null})")) << prefs();
        QTest::newRow("noise suppression false")
            << QVariant(QStringLiteral(R"({"noiseSuppression":false})"))
            << prefs({}, {}, {}, 0.68, false);
        QTest::newRow("volumes a number")
            << QVariant(QStringLiteral(R"({"volumes":7})")) << prefs();
        // A list turns into an object keyed by position, so [0.5,1] becomes {"0":0.5,"1":1}. The
        // "muted" field differs here: a list there loads as empty.
        QTest::newRow("volumes a list") << QVariant(QStringLiteral(R"({"volumes":[0.5,1]})"))
                                        << prefs({}, {}, object(R"({"0":0.5,"1":1})"));
        // Loading does not check the single levels, so "loud" stays in the record; storedVolume is
        // what later reads such a member as full volume.
        QTest::newRow("volumes members kept as stored")
            << QVariant(QStringLiteral(R"({"volumes":{"u1":"loud","u2":0.25}})"))
            << prefs({}, {}, object(R"({"u1":"loud","u2":0.25})"));
        QTest::newRow("foreign members")
            << QVariant(QStringLiteral(R"({"theme":"dark","micId":"m1"})"))
            << prefs(QStringLiteral("m1"));
    }
    // The last comparison also covers the row without a stored value: reading a missing key gives
    // an invalid QVariant, equal to the one in the row, so a load that wrote defaults would fail.
    void loadNormalisesEachField()
    {
        QFETCH(QVariant, stored);
        QFETCH(VoicePrefs, expected);
        putStored(stored);
        const VoicePrefs loaded = loadVoicePrefs();
        QCOMPARE(loaded.micId, expected.micId);
        QCOMPARE(loaded.speakerId, expected.speakerId);
        QCOMPARE(loaded.volumes, expected.volumes);
        QCOMPARE(loaded.micSensitivity, expected.micSensitivity);
        QCOMPARE(loaded.noiseSuppression, expected.noiseSuppression);
        // Loading never writes back.
        QCOMPARE(store().value(kVoicePrefsKey.toString()), stored);
    }

    // The fields that came after the first five: an older record has none of them, and each
    // falls back to its default on its own.
    void talkFieldsLoadWithDefaults_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("pushToTalk");
        QTest::addColumn<QString>("pushToTalkKey");
        QTest::addColumn<QJsonObject>("muted");
        QTest::addColumn<QString>("muteKey");
        QTest::addColumn<QString>("deafenKey");

        QTest::newRow("record of the five only")
            << QStringLiteral(R"({"micId":"m1","speakerId":"","volumes":{},)"
                              R"("micSensitivity":0.5,"noiseSuppression":true})")
            << false << QString() << QJsonObject() << QString() << QString();
        QTest::newRow("push-to-talk with its key")
            << QStringLiteral(R"({"inputMode":"pushToTalk","pushToTalkKey":"Ctrl+F13"})") << true
            << QStringLiteral("Ctrl+F13") << QJsonObject() << QString() << QString();
        // Two repairs in one row: a mode that is not recognised means no push-to-talk, and a key
        // given as the number 5 becomes empty.
        QTest::newRow("unknown mode is voice activity")
            << QStringLiteral(R"({"inputMode":"always","pushToTalkKey":5})") << false << QString()
            << QJsonObject() << QString() << QString();
        // Mute flags use the same kind of keys as the volumes, a plain user id or one with the
        // "screen:" prefix.
        QTest::newRow("muted flags and toggle keys")
            << QStringLiteral(R"({"muted":{"u1":true,"screen:u2":true},)"
                              R"("muteKey":"F9","deafenKey":"Shift+F10"})")
            << false << QString() << object(R"({"u1":true,"screen:u2":true})")
            << QStringLiteral("F9") << QStringLiteral("Shift+F10");
        QTest::newRow("muted that is not an object")
            << QStringLiteral(R"({"muted":["u1"],"muteKey":null})") << false << QString()
            << QJsonObject() << QString() << QString();
    }
    void talkFieldsLoadWithDefaults()
    {
        QFETCH(QString, stored);
        QFETCH(bool, pushToTalk);
        QFETCH(QString, pushToTalkKey);
        QFETCH(QJsonObject, muted);
        QFETCH(QString, muteKey);
        QFETCH(QString, deafenKey);
        putStored(stored);
        const VoicePrefs loaded = loadVoicePrefs();
        // The mode is reduced to a bool, so this shows only whether it is push-to-talk; the saved
        // texts below check the written mode names.
        QCOMPARE(loaded.inputMode == InputMode::PushToTalk, pushToTalk);
        QCOMPARE(loaded.pushToTalkKey, pushToTalkKey);
        QCOMPARE(loaded.muted, muted);
        QCOMPARE(loaded.muteKey, muteKey);
        QCOMPARE(loaded.deafenKey, deafenKey);
    }

    // Nothing but a JSON true mutes: false, the text "yes" and an absent id all count as not
    // muted.
    void mutedForOnlyWhenStoredTrue()
    {
        const QJsonObject muted = object(R"({"u1":true,"u2":false,"u3":"yes"})");
        QVERIFY(isMutedFor(muted, QStringLiteral("u1")));
        QVERIFY(!isMutedFor(muted, QStringLiteral("u2")));
        QVERIFY(!isMutedFor(muted, QStringLiteral("u3")));
        QVERIFY(!isMutedFor(muted, QStringLiteral("absent")));
    }

    // Numbers, infinities included, end at the nearer bound. Whatever has no usable number, NaN
    // among them, gives the default 0.68 instead of a bound.
    void clampSensitivityLimitsAnyValue_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<double>("expected");
        constexpr double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("inside") << QJsonValue(0.42) << 0.42;
        QTest::newRow("lower bound") << QJsonValue(0.05) << 0.05;
        QTest::newRow("upper bound") << QJsonValue(1) << 1.0;
        QTest::newRow("below") << QJsonValue(-2) << 0.05;
        QTest::newRow("above") << QJsonValue(1.01) << 1.0;
        QTest::newRow("infinity") << QJsonValue(inf) << 1.0;
        QTest::newRow("minus infinity") << QJsonValue(-inf) << 0.05;
        QTest::newRow("NaN") << QJsonValue(std::nan("")) << 0.68;
        QTest::newRow("text") << QJsonValue(QStringLiteral("0.5")) << 0.68;
        // A true is not taken as 1, which would have been the upper bound; it counts as a wrong
        // type and gives the default.
        QTest::newRow("bool") << QJsonValue(true) << 0.68;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 0.68;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 0.68;
    }
    void clampSensitivityLimitsAnyValue()
    {
        QFETCH(QJsonValue, value);
        QFETCH(double, expected);
        QCOMPARE(clampSensitivity(value), expected);
        // The overload for plain doubles has to agree with the JSON one, so each numeric row is
        // run through both.
        if (value.isDouble())
            QCOMPARE(clampSensitivity(value.toDouble()), expected);
    }

    // The stored text byte for byte: member order, shortest numbers, escapes,
    // and a save merging over what a fresh load gives.
    void saveStoresMergedRecordText_data()
    {
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<VoicePrefsPatch>("patch");
        QTest::addColumn<QString>("after");

        // A record with the first five fields only. Saving over it must add the five talk fields
        // with their defaults, which is why the expected texts are longer than this one.
        const QString full =
            QStringLiteral(R"({"micId":"m1","speakerId":"s1","volumes":{"u1":0.5,"u2":0.25},)"
                           R"("micSensitivity":0.3,"noiseSuppression":false})");

        VoicePrefsPatch sensitivity;
        // A patch carries only the fields that were set. The rest come from the stored record, or
        // from the defaults when nothing is stored.
        sensitivity.micSensitivity = 0.5;
        QTest::newRow("first save of the sensitivity")
            << QVariant() << sensitivity
            << QStringLiteral(
                   R"({"micId":"","speakerId":"","volumes":{},)"
                   R"("micSensitivity":0.5,"noiseSuppression":true,)"
                   R"("inputMode":"voiceActivity","pushToTalkKey":"","muted":{},"muteKey":"",)"
                   R"("deafenKey":""})");
        QTest::newRow("sensitivity keeps the other fields")
            << QVariant(full) << sensitivity
            << QStringLiteral(
                   R"({"micId":"m1","speakerId":"s1","volumes":{"u1":0.5,"u2":0.25},)"
                   R"("micSensitivity":0.5,"noiseSuppression":false,)"
                   R"("inputMode":"voiceActivity","pushToTalkKey":"","muted":{},"muteKey":"",)"
                   R"("deafenKey":""})");

        VoicePrefsPatch oneLevel;
        oneLevel.volumes = object(R"({"u3":1})");
        // Levels are not merged one by one: u1 and u2 vanish and only the patch's u3 remains, so a
        // caller changing one level has to pass the others along.
        QTest::newRow("volumes replaced whole")
            << QVariant(full) << oneLevel
            << QStringLiteral(
                   R"({"micId":"m1","speakerId":"s1","volumes":{"u3":1},)"
                   R"("micSensitivity":0.3,"noiseSuppression":false,)"
                   R"("inputMode":"voiceActivity","pushToTalkKey":"","muted":{},"muteKey":"",)"
                   R"("deafenKey":""})");

        VoicePrefsPatch speaker;
        // The expected texts below break this id across two raw strings, after "analog-"; the
        // literals join up to the same id.
        speaker.speakerId = QStringLiteral("alsa_output.pci-0000_00_1f.3.analog-stereo");
        // The patch does not touch the volumes, so {} comes from the load that precedes the merge,
        // while the valid 0.9 is kept.
        QTest::newRow("volumes that were a number become an object")
            << QVariant(QStringLiteral(R"({"volumes":7,"micSensitivity":0.9})")) << speaker
            << QStringLiteral(
                   R"({"micId":"","speakerId":"alsa_output.pci-0000_00_1f.3.analog-)"
                   R"(stereo","volumes":{},"micSensitivity":0.9,"noiseSuppression":true,)"
                   R"("inputMode":"voiceActivity","pushToTalkKey":"","muted":{},"muteKey":"",)"
                   R"("deafenKey":""})");
        QTest::newRow("text that is not JSON is replaced")
            << QVariant(QStringLiteral("abc")) << speaker
            << QStringLiteral(
                   R"({"micId":"","speakerId":"alsa_output.pci-0000_00_1f.3.analog-)"
                   R"(stereo","volumes":{},"micSensitivity":0.68,"noiseSuppression":true,)"
                   R"("inputMode":"voiceActivity","pushToTalkKey":"","muted":{},"muteKey":"",)"
                   R"("deafenKey":""})");

        VoicePrefsPatch noise;
        noise.noiseSuppression = false;
        // The stored text "no" would load as true, so the false in the result comes from the patch
        // alone. The quoted "0.5" is written back as 0.68, and "theme" is gone.
        QTest::newRow("foreign members dropped, normalised fields written")
            << QVariant(QStringLiteral(
                   R"({"theme":"dark","micSensitivity":"0.5","noiseSuppression":"no"})"))
            << noise
            << QStringLiteral(
                   R"({"micId":"","speakerId":"","volumes":{},)"
                   R"("micSensitivity":0.68,"noiseSuppression":false,)"
                   R"("inputMode":"voiceActivity","pushToTalkKey":"","muted":{},"muteKey":"",)"
                   R"("deafenKey":""})");

        VoicePrefsPatch talk;
        // Four of the five talk fields are set and muteKey is left out, so it must still appear,
        // empty, in its place between "muted" and "deafenKey".
        talk.inputMode = InputMode::PushToTalk;
        talk.pushToTalkKey = QStringLiteral("F13");
        talk.muted = object(R"({"u2":true})");
        talk.deafenKey = QStringLiteral("Ctrl+Shift+F8");
        QTest::newRow("talk fields after the five, which keep their order")
            << QVariant(full) << talk
            << QStringLiteral(
                   R"({"micId":"m1","speakerId":"s1","volumes":{"u1":0.5,"u2":0.25},)"
                   R"("micSensitivity":0.3,"noiseSuppression":false,)"
                   R"("inputMode":"pushToTalk","pushToTalkKey":"F13","muted":{"u2":true},)"
                   R"("muteKey":"","deafenKey":"Ctrl+Shift+F8"})");

        VoicePrefsPatch numbers;
        // The members straddle the points where the notation changes: 0.000001 stays plain but
        // 1e-7 keeps its exponent, and 1e21 is written as 1e+21 while 123456789012 stays plain.
        numbers.volumes = object(R"({"a":0.30000000000000004,"b":1e-7,"c":0.000001,)"
                                 R"("d":1e21,"e":123456789012,"f":0.1,"g":0})");
        numbers.micSensitivity = 3; // stored as given
        QTest::newRow("numbers in their shortest exact form")
            << QVariant() << numbers
            << QStringLiteral(
                   R"({"micId":"","speakerId":"","volumes":{"a":0.30000000000000004,)"
                   R"("b":1e-7,"c":0.000001,"d":1e+21,"e":123456789012,"f":0.1,"g":0},)"
                   R"("micSensitivity":3,"noiseSuppression":true,)"
                   R"("inputMode":"voiceActivity","pushToTalkKey":"","muted":{},"muteKey":"",)"
                   R"("deafenKey":""})");

        VoicePrefsPatch text;
        // Quotes, backslashes and control characters need escapes, the Turkish letters stay as
        // they are. The \x01 stands last because a hex escape in C++ also takes in any hex digits
        // that follow it.
        text.micId = QStringLiteral("Mikrofon \"USB\" \\ çığ\n\t\x01");
        // The key holds a quote of its own, so escaping is checked for member names as well as for
        // values.
        text.volumes = object("{\"ş\\\"u\":0.75}");
        QTest::newRow("text escaped like JSON")
            << QVariant()
            << text
            // Kept out of raw strings: moc misreads escapes inside them.
            << QStringLiteral(
                   "{\"micId\":\"Mikrofon \\\"USB\\\" \\\\ çığ\\n\\t\\u0001\",\"speakerId\":\"\","
                   "\"volumes\":{\"ş\\\"u\":0.75},\"micSensitivity\":0.68,"
                   R"("noiseSuppression":true,)"
                   R"("inputMode":"voiceActivity","pushToTalkKey":"","muted":{},"muteKey":"",)"
                   R"("deafenKey":""})");
    }
    // Compares text and not parsed objects, because parsing would hide differences in member
    // order, number form and escapes.
    void saveStoresMergedRecordText()
    {
        QFETCH(QVariant, before);
        QFETCH(VoicePrefsPatch, patch);
        QFETCH(QString, after);
        putStored(before);
        const VoicePrefs saved = saveVoicePrefs(patch);
        QCOMPARE(storedText(), after);
        // The answer is the record as stored (unclamped), not as it will load.
        QCOMPARE(voicePrefsJson(saved), after);
    }

    void numbersReadBackExactly_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("default sensitivity") << 0.68 << QStringLiteral("0.68");
        QTest::newRow("half") << 0.5 << QStringLiteral("0.5");
        QTest::newRow("one") << 1.0 << QStringLiteral("1");
        QTest::newRow("negative") << -0.25 << QStringLiteral("-0.25");
        // The sign of zero is dropped in the text; the value read back still compares equal, as 0
        // and -0 are equal.
        QTest::newRow("minus zero") << -0.0 << QStringLiteral("0");
        QTest::newRow("sum with rounding") << 0.1 + 0.2 << QStringLiteral("0.30000000000000004");
        // Sixteen digits are enough to name this double, so a fixed seventeen-digit format would
        // fail the row.
        QTest::newRow("third") << 1.0 / 3 << QStringLiteral("0.3333333333333333");
        QTest::newRow("tiny") << 5e-324 << QStringLiteral("5e-324");
        QTest::newRow("huge") << 1.7976931348623157e308
                              << QStringLiteral("1.7976931348623157e+308");
        // 1e20 is still written out in full with its 21 digits; from 1e21 on the exponent form
        // takes over, as a row of the save test shows.
        QTest::newRow("last plain integer") << 1e20 << QStringLiteral("100000000000000000000");
        QTest::newRow("slider step") << 0.07 << QStringLiteral("0.07");
    }
    void numbersReadBackExactly()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(jsonNumberText(value), text);
        // Wrapped in a list because a QJsonDocument holds an object or an array, not a bare
        // number.
        const QJsonDocument back = QJsonDocument::fromJson(QString(u'[' + text + u']').toUtf8());
        QCOMPARE(back.array().at(0).toDouble(), value);
    }

    // JSON has no notation for NaN or infinity, so writing them as such would make the whole
    // record unreadable on the next load; null costs only the one field.
    void nonFiniteNumbersAreWrittenAsNull()
    {
        QCOMPARE(jsonNumberText(std::nan("")), QStringLiteral("null"));
        QCOMPARE(jsonNumberText(std::numeric_limits<double>::infinity()), QStringLiteral("null"));
        // A NaN sensitivity saved unclamped loads back as the default.
        VoicePrefsPatch patch;
        // The save writes null, and the load treats null like any value that is not a number,
        // which gives 0.68.
        patch.micSensitivity = std::nan("");
        saveVoicePrefs(patch);
        QVERIFY(storedText().contains(QLatin1String("\"micSensitivity\":null")));
        QCOMPARE(loadVoicePrefs().micSensitivity, 0.68);
    }

    // A stored 0 must stay silent and not be mistaken for a missing level. Only an absent id or a
    // value that is not a number, such as "x", falls back to 1.
    void storedVolumeDefaultsToFull()
    {
        const VoicePrefs p = prefs({}, {}, object(R"({"u1":0.4,"u2":"x","u3":0})"));
        QCOMPARE(storedVolume(p, QStringLiteral("u1")), 0.4);
        QCOMPARE(storedVolume(p, QStringLiteral("u3")), 0.0);
        QCOMPARE(storedVolume(p, QStringLiteral("u2")), 1.0);
        QCOMPARE(storedVolume(p, QStringLiteral("absent")), 1.0);
    }
};

// Settings and JSON need only a core application, so the test runs without a display.
QTEST_GUILESS_MAIN(TestVoicePrefs)
#include "tst_voiceprefs.moc"
