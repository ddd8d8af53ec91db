<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="de_DE">
<context>
    <name>CliMain</name>
    <message>
        <source>Die Standardeingabe (&quot;-&quot;, Dateideskriptor 0) ist nicht geöffnet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Die Standardausgabe (&quot;-&quot;, Dateideskriptor 1) ist nicht geöffnet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 von %2 Dateien fertig</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, %1 nicht bearbeitet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, %1 abgebrochen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Abgebrochen; die Standardausgabe ist unvollständig.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Abgebrochen; keine unfertige Datei blieb zurück.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Abgebrochen.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kein Terminal für die Passworteingabe: bitte --password-file oder --password-fd angeben.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hilfe: %1 --help</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Start</name>
    <message>
        <source>Nachtwache: Es wurde keine grafische Oberfläche gefunden (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt, oder die Anzeige ist nicht erreichbar).
Nachtwache fragt das Passwort in einem Fenster ab und muss daher auf einem grafischen Desktop gestartet werden.
Im Terminal, etwa über SSH, ver- und entschlüsselt nachtwache-cli dieselben Dateien (siehe &quot;man nachtwache-cli&quot;).
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nachtwache: Die Wayland-Sitzung (WAYLAND_DISPLAY) bietet weder Tastatur noch Maus an (keinen &quot;Seat&quot;), so dass niemand das Passwort eingeben könnte.
Im Terminal ver- und entschlüsselt nachtwache-cli dieselben Dateien (siehe &quot;man nachtwache-cli&quot;).
</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
