/*
 * Keeps per-user text settings with QSettings in native format and user scope, opening a fresh
 * store on every call. Every value name is placed under one section, so "Algo" is stored as
 * "Nachtwache/Algo".
 */
#include "routines/AppSettings.h"

#include <QSettings>

namespace nachtwache {

namespace {

const QString Organisation = QStringLiteral("Feldhaus Software");
const QString Section = QStringLiteral("Nachtwache");

QString KeyOf(const QString &valueName) {
    return Section + QLatin1Char('/') + valueName;
}

}  // namespace

QString GetAppSetting(const QString &valueName, const QVariant &fallback) {
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, Organisation);
    return store.value(KeyOf(valueName), fallback).toString();
}

bool SaveAppSetting(const QString &valueName, const QVariant &value) {
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, Organisation);
    store.setValue(KeyOf(valueName), value.toString());
    // Syncing first lets status() report a failure of this write, rather than leaving it to a
    // later flush.
    store.sync();
    return store.status() == QSettings::NoError;
}

}  // namespace nachtwache
