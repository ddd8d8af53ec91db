<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="de_DE">
<context>
    <name>Batch</name>
    <message>
        <source>Der Arbeitsspeicher reichte nicht; die Datei wurde nicht fertig bearbeitet.</source>
        <translation>There was not enough memory; the file was not finished.</translation>
    </message>
    <message>
        <source>%1: in Ordnung</source>
        <translation>%1: OK</translation>
    </message>
    <message>
        <source>%1: sieht richtig aus (Format 0100 kann es nicht beweisen)</source>
        <translation>%1: looks right (format 0100 cannot prove it)</translation>
    </message>
    <message>
        <source>Das Ergebnis ließ sich nicht auf die Standardausgabe schreiben: %1</source>
        <translation>The result could not be written to standard output: %1</translation>
    </message>
</context>
<context>
    <name>CallPassword</name>
    <message>
        <source>Das Terminal konnte nicht gelesen werden: %1</source>
        <translation>The terminal could not be read: %1</translation>
    </message>
    <message>
        <source>%1 konnte nicht gelesen werden: %2</source>
        <translation>%1 could not be read: %2</translation>
    </message>
    <message>
        <source>%1 enthält kein Passwort, nicht einmal eine leere Zeile.</source>
        <translation>%1 holds no password, not even an empty line.</translation>
    </message>
    <message>
        <source>Das Passwort ist leer; ohne Terminal für die Rückfrage wird nicht ohne Passwort verschlüsselt.</source>
        <translation>The password is empty, and there is no terminal to confirm that; nothing is encrypted without a password.</translation>
    </message>
    <message>
        <source>Passwort wiederholen: </source>
        <translation>Repeat the password: </translation>
    </message>
    <message>
        <source>Nach %1 Versuchen kein gültiges Passwort.</source>
        <translation>No valid password after %1 attempts.</translation>
    </message>
    <message>
        <source>Der Dateideskriptor %1 ist nicht geöffnet.</source>
        <translation>File descriptor %1 is not open.</translation>
    </message>
    <message>
        <source>Dateideskriptor %1</source>
        <translation>File descriptor %1</translation>
    </message>
    <message>
        <source>Die Passwortdatei %1 konnte nicht geöffnet werden: %2</source>
        <translation>The password file %1 could not be opened: %2</translation>
    </message>
    <message>
        <source>Die Passwortdatei %1</source>
        <translation>The password file %1</translation>
    </message>
    <message>
        <source>Das Passwort ist länger als 64 KiB; so lange Passwörter werden nicht angenommen.</source>
        <translation>The password is longer than 64 KiB; passwords that long are not accepted.</translation>
    </message>
    <message>
        <source>%1 enthält eine Zeile von mehr als 64 KiB; so lange Passwörter werden nicht angenommen.</source>
        <translation>%1 holds a line of more than 64 KiB; passwords that long are not accepted.</translation>
    </message>
    <message>
        <source>Das Terminal nimmt höchstens 4095 Bytes in einer Zeile an; das Passwort kann abgeschnitten sein. Längere Passwörter bitte mit --password-file oder --password-fd angeben.</source>
        <translation>A terminal takes at most 4095 bytes in one line; the password may have been cut. Give longer passwords with --password-file or --password-fd.</translation>
    </message>
</context>
<context>
    <name>CliMain</name>
    <message>
        <source>Die Standardeingabe (&quot;-&quot;, Dateideskriptor 0) ist nicht geöffnet.</source>
        <translation>Standard input (&quot;-&quot;, file descriptor 0) is not open.</translation>
    </message>
    <message>
        <source>Die Standardausgabe (&quot;-&quot;, Dateideskriptor 1) ist nicht geöffnet.</source>
        <translation>Standard output (&quot;-&quot;, file descriptor 1) is not open.</translation>
    </message>
    <message>
        <source>%1 von %2 Dateien fertig</source>
        <translation>%1 of %2 files done</translation>
    </message>
    <message>
        <source>, %1 nicht bearbeitet</source>
        <translation>, %1 not processed</translation>
    </message>
    <message>
        <source>, %1 abgebrochen</source>
        <translation>, %1 cancelled</translation>
    </message>
    <message>
        <source>Abgebrochen; die Standardausgabe ist unvollständig.</source>
        <translation>Cancelled; standard output is incomplete.</translation>
    </message>
    <message>
        <source>Abgebrochen; keine unfertige Datei blieb zurück.</source>
        <translation>Cancelled; no unfinished file was left behind.</translation>
    </message>
    <message>
        <source>Hilfe: %1 --help</source>
        <translation>Help: %1 --help</translation>
    </message>
    <message>
        <source>Die Bibliothek libsodium lässt sich nicht starten.</source>
        <translation>The libsodium library cannot be started.</translation>
    </message>
    <message>
        <source>Die Standardausgabe (Dateideskriptor 1) ist nicht geöffnet; %1 schreibt dorthin.</source>
        <translation>Standard output (file descriptor 1) is not open; %1 writes there.</translation>
    </message>
</context>
<context>
    <name>ClickablePicture</name>
    <message>
        <source>Klicken Sie hier, um noch mehr interessante Feldhaus-Programme kennenzulernen ...</source>
        <translation>Click here to discover more interesting Feldhaus programs ...</translation>
    </message>
    <message>
        <source>Website von %1 öffnen</source>
        <translation>Open the website of %1</translation>
    </message>
    <message>
        <source>Öffnet %1 im Browser</source>
        <translation>Opens %1 in the browser</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>jede DATEI verschlüsseln, wie immer sie heißt</source>
        <translation>encrypt every FILE, whatever its name</translation>
    </message>
    <message>
        <source>jede DATEI entschlüsseln</source>
        <translation>decrypt every FILE</translation>
    </message>
    <message>
        <source>NAME</source>
        <translation>NAME</translation>
    </message>
    <message>
        <source>PFAD</source>
        <translation>PATH</translation>
    </message>
    <message>
        <source>Name der Ausgabe (nur mit einer DATEI); &quot;-&quot; ist die Standardausgabe</source>
        <translation>name of the output (only with one FILE); &quot;-&quot; is standard output</translation>
    </message>
    <message>
        <source>das Passwort ist die erste Zeile von PFAD (ohne Zeilenende)</source>
        <translation>the password is the first line of PATH (without the line end)</translation>
    </message>
    <message>
        <source>N</source>
        <translation>N</translation>
    </message>
    <message>
        <source>das Passwort ist die erste Zeile, die aus Dateideskriptor N kommt</source>
        <translation>the password is the first line that comes from file descriptor N</translation>
    </message>
    <message>
        <source>so viele Dateien zugleich bearbeiten (sonst eine je Prozessor)</source>
        <translation>process this many files at once (otherwise one per processor)</translation>
    </message>
    <message>
        <source>auch entschlüsseln, wenn das Passwort vermutlich falsch ist</source>
        <translation>decrypt even when the password is probably wrong</translation>
    </message>
    <message>
        <source>diese Hilfe zeigen</source>
        <translation>show this help</translation>
    </message>
    <message>
        <source>die Version zeigen</source>
        <translation>show the version</translation>
    </message>
    <message>
        <source>Unbekannte Option: %1%2</source>
        <translation>Unknown option: %1%2</translation>
    </message>
    <message>
        <source>Die Option --%1 darf nur einmal stehen.</source>
        <translation>The option --%1 may be given only once.</translation>
    </message>
    <message>
        <source>Unbekannter Hash &quot;%1&quot;; möglich sind md2, md5, sha1 und argon2id.</source>
        <translation>Unknown hash &quot;%1&quot;; use md2, md5, sha1 or argon2id.</translation>
    </message>
    <message>
        <source>-j verlangt eine Zahl ab 1.</source>
        <translation>-j needs a number of 1 or more.</translation>
    </message>
    <message>
        <source>Keine Datei angegeben.</source>
        <translation>No file given.</translation>
    </message>
    <message>
        <source>-o geht nur mit genau einer Datei.</source>
        <translation>-o works only with exactly one file.</translation>
    </message>
    <message>
        <source>-o verlangt einen Namen.</source>
        <translation>-o needs a name.</translation>
    </message>
    <message>
        <source>Die Standardeingabe (-) lässt sich nur einmal lesen.</source>
        <translation>Standard input (-) can be read only once.</translation>
    </message>
    <message>
        <source>Für die Standardeingabe (-) bitte -e oder -d angeben.</source>
        <translation>For standard input (-), please give -e or -d.</translation>
    </message>
    <message>
        <source>Aufruf: nachtwache-cli [OPTIONEN] DATEI...

</source>
        <translation>Usage: nachtwache-cli [OPTIONS] FILE...

</translation>
    </message>
    <message>
        <source>Verschlüsselt Dateien mit einem Passwort zu .nachtwache-Containern und entschlüsselt sie wieder. Ohne -e und -d wird jede DATEI, deren Name auf .nachtwache endet, entschlüsselt, jede andere verschlüsselt.</source>
        <translation>Encrypts files with a password into .nachtwache containers and decrypts them again. Without -e and -d, every FILE whose name ends in .nachtwache is decrypted and every other one encrypted.</translation>
    </message>
    <message>
        <source>DATEI &quot;-&quot; ist die Standardeingabe (mit -e oder -d); ihre Ausgabe geht auf die Standardausgabe, wenn -o keinen Namen nennt.</source>
        <translation>FILE &quot;-&quot; is standard input (with -e or -d); its output goes to standard output unless -o names a file.</translation>
    </message>
    <message>
        <source>Optionen:
</source>
        <translation>Options:
</translation>
    </message>
    <message>
        <source>Ohne --password-file und --password-fd kommt das Passwort vom Terminal, ohne Echo und beim Verschlüsseln zweimal. Ein Passwort gilt für alle Dateien des Aufrufs.</source>
        <translation>Without --password-file and --password-fd the password comes from the terminal, without echo, and twice when encrypting. One password applies to all files given.</translation>
    </message>
    <message>
        <source>

Rückgabewert: 0 erledigt, 1 abgelehnt oder fehlgeschlagen, 2 abgebrochen.
Mehr in: man nachtwache-cli
</source>
        <translation>

Exit status: 0 done, 1 refused or failed, 2 cancelled.
More in: man nachtwache-cli
</translation>
    </message>
    <message>
        <source>für jede DATEI Format, Verfahren und Länge des Klartexts zeigen, ohne Passwort</source>
        <translation>show the format, method and plain text length of each FILE, without a password</translation>
    </message>
    <message>
        <source>--info liest kein Passwort und schreibt keine Datei; %1 passt nicht dazu.</source>
        <translation>--info reads no password and writes no file; %1 does not go with it.</translation>
    </message>
    <message>
        <source>--info schreibt ohne Passwort je DATEI eine Zeile auf die Standardausgabe: &quot;NAME: FORMAT; VERFAHREN; LÄNGE&quot;, bei Format 0100 mit &quot;; schwach (...)&quot;, oder &quot;NAME: kein Nachtwache-Container (GRUND)&quot;. Die Beschreibung folgt dem letzten Doppelpunkt der Zeile, ihre Felder trennen Semikolons. Aus einer Pipe ist die Länge nur bekannt, wenn sie in den ersten 64 KiB endet. Rückgabewert 0 nur, wenn jede DATEI ein Container ist.</source>
        <translation>--info writes one line per FILE to standard output, without a password: &quot;NAME: FORMAT; METHOD; LENGTH&quot;, for format 0100 followed by &quot;; weak (...)&quot;, or &quot;NAME: not a Nachtwache container (REASON)&quot;. The description follows the last colon of the line, and semicolons separate its fields. From a pipe the length is known only when it ends within its first 64 KiB. Exit status 0 only when every FILE is a container.</translation>
    </message>
    <message>
        <source>jeden Container DATEI durch einen neuen mit neuem Passwort ersetzen, der Art, die --hash nennt (ohne Angabe argon2id)</source>
        <translation>replace each container FILE with a new one with a new password, of the kind --hash names (argon2id if not given)</translation>
    </message>
    <message>
        <source>jeden Container DATEI ganz lesen und prüfen, ohne etwas zu schreiben</source>
        <translation>read each container FILE to its end and check it, writing nothing</translation>
    </message>
    <message>
        <source>mit --convert: das neue Passwort ist die erste Zeile von PFAD</source>
        <translation>with --convert: the new password is the first line of PATH</translation>
    </message>
    <message>
        <source>mit --convert: das neue Passwort ist die erste Zeile, die aus Dateideskriptor N kommt</source>
        <translation>with --convert: the new password is the first line that comes from file descriptor N</translation>
    </message>
    <message>
        <source>%1 und %2 schließen einander aus.</source>
        <translation>%1 and %2 cannot be used together.</translation>
    </message>
    <message>
        <source>--convert schreibt jeden neuen Container unter dem Namen des alten; -o passt nicht dazu.</source>
        <translation>--convert writes each new container under the old one&apos;s name; -o does not go with it.</translation>
    </message>
    <message>
        <source>--test prüft jeden Container, wie er ist, und schreibt nichts; %1 passt nicht dazu.</source>
        <translation>--test checks each container as it is and writes nothing; %1 does not go with it.</translation>
    </message>
    <message>
        <source>%1 gilt nur mit --convert.</source>
        <translation>%1 applies only with --convert.</translation>
    </message>
    <message>
        <source>%1 verlangt die Nummer eines Dateideskriptors.</source>
        <translation>%1 needs the number of a file descriptor.</translation>
    </message>
    <message>
        <source>--convert ersetzt Container unter ihrem Namen; die Standardeingabe (-) hat keinen.</source>
        <translation>--convert replaces containers under their names; standard input (-) has none.</translation>
    </message>
    <message>
        <source>--convert ersetzt jeden Container DATEI durch einen neuen mit neuem Passwort; der neue nimmt den Namen des alten erst ein, wenn er vollständig auf der Platte liegt, bis dahin bleibt der alte unverändert. So wandern alte Container in das starke Format: nachtwache-cli --convert *.nachtwache. Die Blöcke des alten Containers bleiben auf der Platte, bis sie überschrieben werden; Kopien, Sicherungen, Journale und SSDs können sie behalten. Das Passwort eines Containers im Format 0100 ist preisgegeben und taugt nicht als neues.</source>
        <translation>--convert replaces each container FILE with a new one with a new password; the new one takes the old one&apos;s name only once it is complete on the disk, and until then the old one stays unchanged. This moves old containers to the strong format: nachtwache-cli --convert *.nachtwache. The old container&apos;s blocks stay on the disk until they are overwritten; copies, backups, journals and SSDs may keep them. The password of a container of format 0100 is given away and will not do as the new one.</translation>
    </message>
    <message>
        <source>--test liest jeden Container DATEI (auch &quot;-&quot;) ganz und schreibt nichts; für jeden, der besteht, eine Zeile auf die Standardausgabe: &quot;NAME: in Ordnung&quot; (Format 0200: jeder Datensatz ist echt) oder &quot;NAME: sieht richtig aus (Format 0100 kann es nicht beweisen)&quot;, denn Format 0100 hat nichts, was Passwort und Inhalt bestätigt. Rückgabewert 0 nur, wenn jeder Container besteht.</source>
        <translation>--test reads each container FILE (also &quot;-&quot;) to its end and writes nothing; for each one that passes, one line on standard output: &quot;NAME: OK&quot; (format 0200: every record is authentic) or &quot;NAME: looks right (format 0100 cannot prove it)&quot;, since format 0100 holds nothing that confirms password and content. Exit status 0 only when every container passes.</translation>
    </message>
    <message>
        <source>Mit --convert folgt ihm das neue, ebenso zweimal, wenn --new-password-file und --new-password-fd es nicht geben.</source>
        <translation>With --convert the new one follows, also twice, unless --new-password-file or --new-password-fd gives it.</translation>
    </message>
    <message>
        <source>md2, md5 oder sha1 (Hash des Originals), argon2id (der starke Container, den nur Nachtwache 2.1 und neuer liest); ohne Angabe die im Desktop-Programm gespeicherte Wahl, sonst argon2id; mit --convert argon2id</source>
        <translation>md2, md5 or sha1 (the original&apos;s hash), argon2id (the strong container, which only Nachtwache 2.1 and newer read); without it the choice stored by the desktop program, else argon2id; with --convert argon2id</translation>
    </message>
    <message>
        <source>keine Fortschrittsanzeige, kein Wort zu Art und Passwortstärke (Warnungen bleiben)</source>
        <translation>show no progress, nor the kind made or the password&apos;s strength (warnings stay)</translation>
    </message>
    <message>
        <source>Neue Container sind ohne --hash und ohne gespeicherte Wahl die starken (argon2id). Nach einem neuen Passwort steht seine Stärke auf der Standardfehlerausgabe. Ein schwaches für den starken Container wird auf dem Terminal erfragt (Nein ist die Vorgabe und fragt nach einem anderen); kommt es aus einer Datei oder einem Dateideskriptor, folgt eine Warnung. Jeder neue Container im Format 0100 bekommt dort eine Zeile: Er hält nur Neugierige ab.</source>
        <translation>Without --hash and without a stored choice, new containers are strong ones (argon2id). After a new password is read, its strength is shown on standard error. A weak one for the strong container is asked about on the terminal (No is the default and asks for another); one from a file or a file descriptor is warned of. Each new container of format 0100 gets a line there: it keeps out only the curious.</translation>
    </message>
</context>
<context>
    <name>Doubt</name>
    <message>
        <source>Das Passwort ist vermutlich falsch: Der entschlüsselte Inhalt sieht aus wie Zufallsdaten, nicht wie eine Datei.</source>
        <translation>The password is probably wrong: the decrypted content looks like random data, not like a file.</translation>
    </message>
    <message>
        <source>Das Passwort ist vermutlich falsch: Der entschlüsselte Inhalt passt nicht zu einer Datei vom Typ %1.</source>
        <translation>The password is probably wrong: the decrypted content does not fit a file of type %1.</translation>
    </message>
</context>
<context>
    <name>FileRun</name>
    <message>
        <source>Nachtwache entschlüsselt %1 …</source>
        <translation>Nachtwache is decrypting %1 …</translation>
    </message>
    <message>
        <source>Nachtwache verschlüsselt %1 …</source>
        <translation>Nachtwache is encrypting %1 …</translation>
    </message>
    <message>
        <source>%1 Jetzt entschlüsseln?</source>
        <translation>%1 Decrypt it now?</translation>
    </message>
    <message>
        <source>%1

Trotzdem entschlüsseln?</source>
        <translation>%1

Decrypt anyway?</translation>
    </message>
    <message>
        <source>Nachtwache wandelt %1 um …</source>
        <translation>Nachtwache is converting %1 …</translation>
    </message>
    <message>
        <source>Nachtwache prüft %1 …</source>
        <translation>Nachtwache is testing %1 …</translation>
    </message>
    <message>
        <source>%1

Trotzdem umwandeln?</source>
        <translation>%1

Convert anyway?</translation>
    </message>
    <message>
        <source>%1

Trotzdem prüfen?</source>
        <translation>%1

Test anyway?</translation>
    </message>
    <message>
        <source>Der Container
%1
ist in Ordnung.</source>
        <translation>The container
%1
is OK.</translation>
    </message>
    <message>
        <source>Der Container
%1
sieht richtig aus (Format 0100 kann es nicht beweisen).</source>
        <translation>The container
%1
looks right (format 0100 cannot prove it).</translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>Binärziffern</source>
        <translation>Binary digits</translation>
    </message>
    <message>
        <source>Verschlüsselungsmethoden</source>
        <translation>Encryption methods</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Hilfe</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;Info</source>
        <translation>&amp;Info</translation>
    </message>
    <message>
        <source>Die Auswahl konnte nicht dauerhaft gespeichert werden.

Sie gilt, bis Nachtwache beendet wird.</source>
        <translation>The choice could not be saved permanently.

It applies until Nachtwache is closed.</translation>
    </message>
    <message>
        <source>Hält ein Geheimnis. Öffnet sich nur in Nachtwache 2.1 und neuer.</source>
        <translation>Keeps a secret. Opens only in Nachtwache 2.1 and newer.</translation>
    </message>
    <message>
        <source>Alle drei halten Neugierige fern und öffnen sich im ursprünglichen Windows-Programm, mehr nicht: ein 40-Bit-Schlüssel, kein Salt.</source>
        <translation>All three keep out the curious and open in the original Windows program, nothing more: a 40-bit key, no salt.</translation>
    </message>
</context>
<context>
    <name>HelpAndLinks</name>
    <message>
        <source>Die Online-Hilfe konnte leider nicht gefunden werden ...</source>
        <translation>Sorry, the help could not be found ...</translation>
    </message>
</context>
<context>
    <name>InfoFormFreeware</name>
    <message>
        <source>Auf Feldhaus nach neuer &amp;Version dieser Software suchen</source>
        <translation>Look for a new &amp;version of this software at Feldhaus</translation>
    </message>
    <message>
        <source>&amp;E-Mail an Feldhaus schreiben</source>
        <translation>Write an &amp;e-mail to Feldhaus</translation>
    </message>
    <message>
        <source>&amp;Fenster schliessen</source>
        <translation>&amp;Close window</translation>
    </message>
</context>
<context>
    <name>InfoLine</name>
    <message>
        <source>Argon2id (Durchgänge %1, Speicher %2)</source>
        <translation>Argon2id (passes %1, memory %2)</translation>
    </message>
    <message>
        <source>Klartextlänge unbekannt (ein Datenstrom)</source>
        <translation>plain text length unknown (a stream)</translation>
    </message>
    <message>
        <source>1 Byte Klartext</source>
        <translation>1 byte of plain text</translation>
    </message>
    <message>
        <source>%1 Bytes Klartext</source>
        <translation>%1 bytes of plain text</translation>
    </message>
    <message>
        <source>kein Nachtwache-Container (zu kurz)</source>
        <translation>not a Nachtwache container (too short)</translation>
    </message>
    <message>
        <source>kein Nachtwache-Container (andere Kennung)</source>
        <translation>not a Nachtwache container (another signature)</translation>
    </message>
    <message>
        <source>kein Nachtwache-Container, den diese Version lesen kann (unbekanntes Format oder Verfahren)</source>
        <translation>not a Nachtwache container this version can read (unknown format or method)</translation>
    </message>
    <message>
        <source>kein Nachtwache-Container (Format 0200, aber beschädigt oder unvollständig)</source>
        <translation>not a Nachtwache container (format 0200, but damaged or incomplete)</translation>
    </message>
    <message>
        <source>kein Nachtwache-Container (Format 0200, aber %1 außerhalb der zulässigen Grenzen)</source>
        <translation>not a Nachtwache container (format 0200, but %1 beyond the allowed bounds)</translation>
    </message>
    <message>
        <source>schwach (das Format des Originals, ohne Salz und Prüfwert)</source>
        <translation>weak (the original&apos;s format, without salt or check value)</translation>
    </message>
</context>
<context>
    <name>InfoRun</name>
    <message>
        <source>Die Standardausgabe ließ sich nicht schreiben; die Beschreibungen sind unvollständig.</source>
        <translation>Standard output could not be written; the descriptions are incomplete.</translation>
    </message>
</context>
<context>
    <name>InfoTexts</name>
    <message>
        <source>Info über %1</source>
        <translation>About %1</translation>
    </message>
    <message>
        <source>Verbesserungsvorschläge sind mir immer gern willkommen. Weitere interessante Tools und Infos finden Sie auf meiner Web-Site unter %1</source>
        <translation>Suggestions for improvement are always welcome. You will find more interesting tools and information on my website at %1</translation>
    </message>
    <message>
        <source>Ihre Software %1 unter Linux %2</source>
        <translation>Your software %1 on Linux %2</translation>
    </message>
</context>
<context>
    <name>MessageLine</name>
    <message>
        <source>Das Programm wird daher beendet.</source>
        <translation>The program will therefore end.</translation>
    </message>
</context>
<context>
    <name>PassWortFRM</name>
    <message>
        <source>Schlüssel</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>Passwort</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Passwort wiederholen</source>
        <translation>Repeat password</translation>
    </message>
    <message>
        <source>Dasselbe Passwort noch einmal, zur Kontrolle</source>
        <translation>The same password once more, as a check</translation>
    </message>
    <message>
        <source>Passwort:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>Wiederholung:</source>
        <translation>Repeat:</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Nachtwache – %1</source>
        <translation>Nachtwache – %1</translation>
    </message>
    <message>
        <source>Bitte geben Sie das Passwort zum Verschlüsseln der Datei ein:</source>
        <translation>Please enter the password to encrypt the file:</translation>
    </message>
    <message>
        <source>Bitte geben Sie das Passwort zum Entschlüsseln der Datei ein:</source>
        <translation>Please enter the password to decrypt the file:</translation>
    </message>
    <message>
        <source>Verschlüsselung</source>
        <translation>Encryption</translation>
    </message>
    <message>
        <source>Entschlüsselung</source>
        <translation>Decryption</translation>
    </message>
</context>
<context>
    <name>PasswordRule</name>
    <message>
        <source>griechische Buchstaben</source>
        <translation>Greek letters</translation>
    </message>
    <message>
        <source>kyrillische Buchstaben</source>
        <translation>Cyrillic letters</translation>
    </message>
    <message>
        <source>hebräische Buchstaben</source>
        <translation>Hebrew letters</translation>
    </message>
    <message>
        <source>arabische Buchstaben</source>
        <translation>Arabic letters</translation>
    </message>
    <message>
        <source>chinesische, japanische oder koreanische Schriftzeichen</source>
        <translation>Chinese, Japanese or Korean characters</translation>
    </message>
    <message>
        <source>Emoji</source>
        <translation>emoji</translation>
    </message>
    <message>
        <source>andere Zeichen</source>
        <translation>other characters</translation>
    </message>
    <message>
        <source>1 Zeichen</source>
        <translation>1 character</translation>
    </message>
    <message>
        <source>%1 Zeichen</source>
        <translation>%1 characters</translation>
    </message>
    <message>
        <source>WARNUNG:\n\nDie beiden Passwort-Eingaben sind nicht identisch!\n\nBitte wiederholen Sie die Eingabe.</source>
        <translation>WARNING:\n\nThe two password entries are not identical!\n\nPlease enter them again.</translation>
    </message>
    <message>
        <source>WARNUNG:\n\nSie haben KEINE Eingabe gemacht! Das heißt, dass die Daten OHNE Passwort verschlüsselt werden.\n\nBitte beachten Sie, dass in diesem Fall JEDER die verschlüsselten Daten lesbar machen kann, der ebenfalls KEIN Passwort eingibt.\n\nSind Sie sicher, dass Sie fortfahren wollen?</source>
        <translation>WARNING:\n\nYou have entered NOTHING! This means that the data will be encrypted WITHOUT a password.\n\nPlease note that in this case ANYONE who also enters NO password can make the encrypted data readable.\n\nAre you sure you want to continue?</translation>
    </message>
    <message>
        <source>WARNUNG:\n\nDas Passwort enthält %1 (%2), die Nachtwache in diesem Containerformat nicht voneinander unterscheiden kann.\n\nBitte verwenden Sie nur Buchstaben, Ziffern und Zeichen westeuropäischer Tastaturen, oder wählen Sie %3: Dieser Container unterscheidet jedes Zeichen.</source>
        <translation>WARNING:\n\nThe password contains %1 (%2) that Nachtwache cannot keep apart in this container format.\n\nPlease use only letters, digits and characters of Western European keyboards, or choose %3: that container tells every character apart.</translation>
    </message>
    <message>
        <source>Das Passwort ist kein gültiger UTF-8-Text.</source>
        <translation>The password is not valid UTF-8 text.</translation>
    </message>
</context>
<context>
    <name>Plan</name>
    <message>
        <source>Die Standardeingabe ist ein Terminal; bitte eine Datei oder eine Pipe angeben.</source>
        <translation>Standard input is a terminal; please give a file or a pipe.</translation>
    </message>
    <message>
        <source>Die Standardausgabe ist ein Terminal; bitte in eine Datei oder Pipe umleiten oder mit -o einen Namen angeben.</source>
        <translation>Standard output is a terminal; please redirect it to a file or pipe, or give a name with -o.</translation>
    </message>
    <message>
        <source>Passwort zum Ver- und Entschlüsseln: </source>
        <translation>Password to encrypt and decrypt: </translation>
    </message>
    <message>
        <source>Passwort zum Verschlüsseln: </source>
        <translation>Password to encrypt: </translation>
    </message>
    <message>
        <source>Passwort zum Entschlüsseln: </source>
        <translation>Password to decrypt: </translation>
    </message>
    <message>
        <source>Ein leerer Name (&quot;&quot;) bezeichnet keine Datei.</source>
        <translation>An empty name (&quot;&quot;) names no file.</translation>
    </message>
    <message>
        <source>%1: Die Eingabedatei ist die Standardausgabe selbst; sie würde ihre eigene Ausgabe lesen.</source>
        <translation>%1: the input file is standard output itself; it would read its own output.</translation>
    </message>
    <message>
        <source>Bisheriges Passwort: </source>
        <translation>Current password: </translation>
    </message>
    <message>
        <source>Passwort zum Prüfen: </source>
        <translation>Password to test: </translation>
    </message>
    <message>
        <source>Neues Passwort: </source>
        <translation>New password: </translation>
    </message>
</context>
<context>
    <name>ProductInfo</name>
    <message>
        <source>Per Mausklick chiffrieren und dechiffrieren</source>
        <translation>Encipher and decipher with a mouse click</translation>
    </message>
    <message>
        <source>Werkzeuge für den Alltag</source>
        <translation>Everyday tools</translation>
    </message>
</context>
<context>
    <name>ProgressLine</name>
    <message>
        <source>%1 von %2 Dateien</source>
        <translation>%1 of %2 files</translation>
    </message>
    <message>
        <source>%1 MB/s</source>
        <translation>%1 MB/s</translation>
    </message>
    <message>
        <source>noch %1</source>
        <translation>%1 left</translation>
    </message>
</context>
<context>
    <name>QtDesktop</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Ja</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;Nein</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Refusal</name>
    <message>
        <source>Die ausgewählte Datei wurde nicht mit %1 verschlüsselt oder\nist mit Ihrer Programmversion nicht kompatibel.\n\nDas Programm wird daher beendet.</source>
        <translation>The selected file was not encrypted with %1 or\nis not compatible with your version of the program.\n\nThe program will therefore end.</translation>
    </message>
    <message>
        <source>Bitte immer nur jeweils eine Datei bearbeiten lassen, nicht mehrere auf einmal.</source>
        <translation>Please have only one file processed at a time, not several at once.</translation>
    </message>
    <message>
        <source>Die Datei\n%1\ngibt es nicht.</source>
        <translation>The file\n%1\ndoes not exist.</translation>
    </message>
    <message>
        <source>Auf die Datei\n%1\nbesteht kein Zugriff:\n%2</source>
        <translation>The file\n%1\ncannot be accessed:\n%2</translation>
    </message>
    <message>
        <source>Den Namen\n%1\ngibt es schon; Vorhandenes wird nie überschrieben.\n\nEs wurde nichts geschrieben.</source>
        <translation>The name\n%1\nis already taken; existing files are never overwritten.\n\nNothing was written.</translation>
    </message>
    <message>
        <source>Die Datei\n%1\nkonnte nicht gelesen werden:\n%2\n\nEs wurde nichts geschrieben.</source>
        <translation>The file\n%1\ncould not be read:\n%2\n\nNothing was written.</translation>
    </message>
    <message>
        <source>Die Datei\n%1\nkonnte nicht geschrieben werden:\n%2\n\nEs wurde nichts geschrieben; die Ausgangsdatei ist unverändert.</source>
        <translation>The file\n%1\ncould not be written:\n%2\n\nNothing was written; the source file is unchanged.</translation>
    </message>
    <message>
        <source>Die Datei\n%1\nhat sich verändert, während sie gelesen wurde.\n\nEs wurde nichts geschrieben.</source>
        <translation>The file\n%1\nchanged while it was being read.\n\nNothing was written.</translation>
    </message>
    <message>
        <source>Die Datei\n%1\nkonnte nicht bearbeitet werden, weil der Verschlüsselungsdienst nicht zur Verfügung steht.\n\nEs wurde nichts geschrieben.</source>
        <translation>The file\n%1\ncould not be processed because the encryption service is not available.\n\nNothing was written.</translation>
    </message>
    <message>
        <source>Die Datei\n%1\nkonnte nicht zu Ende gelesen werden:\n%2\n\nDie Ausgabe ist unvollständig.</source>
        <translation>The file\n%1\ncould not be read completely:\n%2\n\nThe output is incomplete.</translation>
    </message>
    <message>
        <source>Die Ausgabe von\n%1\nkonnte nicht zu Ende geschrieben werden:\n%2\n\nSie ist unvollständig.</source>
        <translation>The output of\n%1\ncould not be written completely:\n%2\n\nIt is incomplete.</translation>
    </message>
    <message>
        <source>Die Datei\n%1\nhat sich verändert, während sie gelesen wurde.\n\nDie Ausgabe ist unvollständig.</source>
        <translation>The file\n%1\nchanged while it was being read.\n\nThe output is incomplete.</translation>
    </message>
    <message>
        <source>Das Passwort ist kein gültiger UTF-8-Text.</source>
        <translation>The password is not valid UTF-8 text.</translation>
    </message>
    <message>
        <source>%1 ist bereits mit Nachtwache verschlüsselt.</source>
        <translation>%1 is already encrypted with Nachtwache.</translation>
    </message>
    <message>
        <source>Das Passwort ist falsch.</source>
        <translation>The password is wrong.</translation>
    </message>
    <message>
        <source>Die Datei\n%1\nist beschädigt oder unvollständig.\n\nEs wurde nichts geschrieben.</source>
        <translation>The file\n%1\nis damaged or incomplete.\n\nNothing was written.</translation>
    </message>
    <message>
        <source>Die Datei\n%1\nverlangt für ihren Schlüssel mehr Speicher oder Rechenzeit, als Nachtwache zulässt; sie ist beschädigt oder nicht von Nachtwache.\n\nEs wurde nichts geschrieben.</source>
        <translation>The file\n%1\nrequires more memory or computing time for its key than Nachtwache allows; it is damaged or was not made by Nachtwache.\n\nNothing was written.</translation>
    </message>
    <message>
        <source>Die Datei\n%1\nist beschädigt oder unvollständig.\n\nDie Ausgabe ist unvollständig.</source>
        <translation>The file\n%1\nis damaged or incomplete.\n\nThe output is incomplete.</translation>
    </message>
    <message>
        <source>%1 ist ein Ordner.</source>
        <translation>%1 is a folder.</translation>
    </message>
    <message>
        <source>%1 ist keine gewöhnliche Datei (%2); für eine Pipe: -</source>
        <translation>%1 is not a regular file (%2); for a pipe: -</translation>
    </message>
    <message>
        <source>%1 ist kein Nachtwache-Container.</source>
        <translation>%1 is not a Nachtwache container.</translation>
    </message>
    <message>
        <source>%1 ist ein Nachtwache-Container einer Version, die dieses Programm nicht lesen kann.</source>
        <translation>%1 is a Nachtwache container of a version this program cannot read.</translation>
    </message>
    <message>
        <source>Aus dem Namen\n%1\nlässt sich kein Name für die entschlüsselte Datei bilden, weil vor &quot;.nachtwache&quot; kein Name steht (nichts, &quot;.&quot; oder &quot;..&quot;).\n\nBitte benennen Sie die Datei um, zum Beispiel in &quot;Datei.nachtwache&quot;.</source>
        <translation>No name for the decrypted file can be made from the name\n%1\nbecause no name comes before &quot;.nachtwache&quot; (nothing, &quot;.&quot; or &quot;..&quot;).\n\nPlease rename the file, for example to &quot;File.nachtwache&quot;.</translation>
    </message>
    <message>
        <source>Die Datei\n%1\nverlangt für ihren Schlüssel weniger Speicher oder Rechenzeit, als Nachtwache mindestens verlangt; sie ist beschädigt oder nicht von Nachtwache.\n\nEs wurde nichts geschrieben.</source>
        <translation>The file\n%1\nasks less memory or computing time for its key than Nachtwache requires at least; it is damaged or not made by Nachtwache.\n\nNothing was written.</translation>
    </message>
    <message>
        <source>Für den Schlüssel der Datei\n%1\nfehlt der Arbeitsspeicher: er verlangt %2 MiB.\n\nEs wurde nichts geschrieben.</source>
        <translation>There is not enough memory for the key of the file\n%1\nwhich asks for %2 MiB.\n\nNothing was written.</translation>
    </message>
    <message>
        <source>FIFO</source>
        <translation>FIFO</translation>
    </message>
    <message>
        <source>zeichenorientiertes Gerät</source>
        <translation>character device</translation>
    </message>
    <message>
        <source>blockorientiertes Gerät</source>
        <translation>block device</translation>
    </message>
    <message>
        <source>Socket</source>
        <translation>socket</translation>
    </message>
    <message>
        <source>Ordner</source>
        <translation>folder</translation>
    </message>
    <message>
        <source>unbekannter Dateityp</source>
        <translation>unknown file type</translation>
    </message>
    <message>
        <source>Das neue Passwort ist das bisherige. Ein Container im Format 0100 gibt sein Passwort preis; es schützt keinen neuen Container mehr.\n\nBitte ein anderes Passwort wählen. Es wurde nichts geschrieben.</source>
        <translation>The new password is the current one. A container of format 0100 gives its password away; it protects no new container any more.\n\nPlease choose another password. Nothing was written.</translation>
    </message>
    <message>
        <source>Der neue Container liegt unter dem Namen\n%1\nbereit, aber sein Ordner ließ sich nicht auf den Datenträger schreiben:\n%2\n\nNach einem Absturz kann dort noch der alte Container liegen.</source>
        <translation>The new container is in place as\n%1\nbut its folder could not be written to disk:\n%2\n\nAfter a crash the old container may still be there.</translation>
    </message>
</context>
<context>
    <name>Session</name>
    <message>
        <source>Trotzdem entschlüsseln?</source>
        <translation>Decrypt anyway?</translation>
    </message>
    <message>
        <source>Es wurde nichts geschrieben.</source>
        <translation>Nothing was written.</translation>
    </message>
    <message>
        <source> Es wurde nichts geschrieben.</source>
        <translation> Nothing was written.</translation>
    </message>
    <message>
        <source>Jetzt entschlüsseln?</source>
        <translation>Decrypt it now?</translation>
    </message>
    <message>
        <source>Es wurde nichts geschrieben; -d entschlüsselt sie, -e verschlüsselt sie noch einmal.</source>
        <translation>Nothing was written; use -d to decrypt it or -e to encrypt it again.</translation>
    </message>
    <message>
        <source> Bitte noch einmal.</source>
        <translation> Please try again.</translation>
    </message>
    <message>
        <source>Standardausgabe</source>
        <translation>standard output</translation>
    </message>
    <message>
        <source>Kein Terminal für die Passworteingabe: bitte --password-file oder --password-fd angeben.</source>
        <translation>No terminal to type the password on: please give --password-file or --password-fd.</translation>
    </message>
    <message>
        <source>Kein Terminal für das neue Passwort: bitte --new-password-file oder --new-password-fd angeben.</source>
        <translation>No terminal to type the new password on: please give --new-password-file or --new-password-fd.</translation>
    </message>
    <message>
        <source>Trotzdem umwandeln?</source>
        <translation>Convert anyway?</translation>
    </message>
    <message>
        <source>Trotzdem prüfen?</source>
        <translation>Test anyway?</translation>
    </message>
</context>
<context>
    <name>Start</name>
    <message>
        <source>Nachtwache: Es wurde keine grafische Oberfläche gefunden (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt, oder die Anzeige ist nicht erreichbar).
Nachtwache fragt das Passwort in einem Fenster ab und muss daher auf einem grafischen Desktop gestartet werden.
Im Terminal, etwa über SSH, ver- und entschlüsselt nachtwache-cli dieselben Dateien (siehe &quot;man nachtwache-cli&quot;).
</source>
        <translation>Nachtwache: No graphical desktop was found (neither DISPLAY nor WAYLAND_DISPLAY is set, or the display cannot be reached).
Nachtwache asks for the password in a window and must therefore be started on a graphical desktop.
In a terminal, for instance over SSH, nachtwache-cli encrypts and decrypts the same files (see &quot;man nachtwache-cli&quot;).
</translation>
    </message>
    <message>
        <source>Nachtwache: Die Wayland-Sitzung (WAYLAND_DISPLAY) bietet weder Tastatur noch Maus an (keinen &quot;Seat&quot;), so dass niemand das Passwort eingeben könnte.
Im Terminal ver- und entschlüsselt nachtwache-cli dieselben Dateien (siehe &quot;man nachtwache-cli&quot;).
</source>
        <translation>Nachtwache: The Wayland session (WAYLAND_DISPLAY) offers neither keyboard nor mouse (no &quot;seat&quot;), so nobody could enter the password.
In a terminal, nachtwache-cli encrypts and decrypts the same files (see &quot;man nachtwache-cli&quot;).
</translation>
    </message>
    <message>
        <source>Nachtwache: Die Bibliothek libsodium lässt sich nicht starten.
</source>
        <translation>Nachtwache: The libsodium library cannot be started.
</translation>
    </message>
    <message>
        <source>Aufruf: nachtwache [DATEI]
        nachtwache --convert DATEI
        nachtwache --test DATEI
        nachtwache --help | --version

Ohne DATEI öffnet Nachtwache sein Fenster, in dem die Art neuer Container
gewählt wird. Mit DATEI verschlüsselt es diese eine Datei, oder es entschlüsselt
sie, wenn sie ein Container ist; das Passwort wird in einem Fenster abgefragt.

  --convert DATEI  den Container DATEI in einen starken Container (Argon2id)
                   umwandeln, der seinen Platz einnimmt: erst das bisherige
                   Passwort, dann zweimal das neue
  --test DATEI     den Container DATEI mit seinem Passwort ganz lesen, ohne
                   etwas zu schreiben, und das Ergebnis zeigen
  --help           diese Hilfe zeigen
  --version        die Version zeigen

Eine Datei namens --help oder --version im Arbeitsordner wird bearbeitet wie
jede andere.
Rückgabewert: 0 erledigt, 1 abgelehnt oder fehlgeschlagen, 2 abgebrochen.
Ohne grafische Oberfläche: nachtwache-cli. Mehr in: man nachtwache
</source>
        <translation>Usage: nachtwache [FILE]
       nachtwache --convert FILE
       nachtwache --test FILE
       nachtwache --help | --version

Without FILE, Nachtwache opens its window, where the kind of new containers is
chosen. With FILE, it encrypts that one file, or decrypts it when it is a
container; the password is asked for in a window.

  --convert FILE   convert the container FILE into a strong container (Argon2id)
                   that takes its place: first the current password, then the
                   new one twice
  --test FILE      read the container FILE to its end with its password, writing
                   nothing, and show the result
  --help           show this help
  --version        show the version

A file named --help or --version in the working folder is processed like any
other.
Exit status: 0 done, 1 refused or failed, 2 cancelled.
Without a graphical desktop: nachtwache-cli. More in: man nachtwache
</translation>
    </message>
</context>
<context>
    <name>StartJudge</name>
    <message>
        <source> oder </source>
        <translation> or </translation>
    </message>
</context>
<context>
    <name>StrengthNotice</name>
    <message>
        <source>%1 (%2-Bit-Schlüssel, hält nur Neugierige ab)</source>
        <translation>%1 (%2-bit key, keeps out only the curious)</translation>
    </message>
</context>
<context>
    <name>StrengthWords</name>
    <message>
        <source>sofort</source>
        <translation>at once</translation>
    </message>
    <message>
        <source>in Sekunden</source>
        <translation>in seconds</translation>
    </message>
    <message>
        <source>in Minuten</source>
        <translation>in minutes</translation>
    </message>
    <message>
        <source>in Stunden</source>
        <translation>in hours</translation>
    </message>
    <message>
        <source>in Tagen</source>
        <translation>in days</translation>
    </message>
    <message>
        <source>in Monaten</source>
        <translation>in months</translation>
    </message>
    <message>
        <source>in Jahren</source>
        <translation>in years</translation>
    </message>
    <message>
        <source>sehr schwach</source>
        <translation>very weak</translation>
    </message>
    <message>
        <source>schwach</source>
        <translation>weak</translation>
    </message>
    <message>
        <source>mäßig</source>
        <translation>fair</translation>
    </message>
    <message>
        <source>gut</source>
        <translation>good</translation>
    </message>
    <message>
        <source>stark</source>
        <translation>strong</translation>
    </message>
    <message>
        <source>MD2 – Format 0100</source>
        <translation>MD2 – format 0100</translation>
    </message>
    <message>
        <source>MD5 – Format 0100</source>
        <translation>MD5 – format 0100</translation>
    </message>
    <message>
        <source>SHA – Format 0100</source>
        <translation>SHA – format 0100</translation>
    </message>
    <message>
        <source>Stärke: %1 – %2 erraten</source>
        <translation>Strength: %1 – guessed %2</translation>
    </message>
    <message>
        <source>Dieses Passwort ist %1: Wer die Datei bekommt, kann es %2 erraten.

Ein Satz aus vier oder mehr Wörtern, die nicht zusammengehören, ist leicht zu merken und schwer zu erraten.

Trotzdem mit diesem Passwort verschlüsseln?</source>
        <translation>This password is %1: whoever gets the file can guess it %2.

A sentence of four or more words that do not belong together is easy to remember and hard to guess.

Encrypt with this password all the same?</translation>
    </message>
    <message>
        <source>Warnung: Dieses Passwort ist %1: Wer die Datei bekommt, kann es %2 erraten.</source>
        <translation>Warning: this password is %1: whoever gets the file can guess it %2.</translation>
    </message>
    <message>
        <source>in Jahrhunderten</source>
        <translation>in centuries</translation>
    </message>
    <message>
        <source>Stärke: keine – jeder kann sie öffnen</source>
        <translation>Strength: none – anyone can open it</translation>
    </message>
    <message>
        <source>Stärke: begrenzt – Schlüssel nur %1 Bit</source>
        <translation>Strength: capped by the %1-bit key</translation>
    </message>
</context>
<context>
    <name>SystemReasons</name>
    <message>
        <source>Unterbrochen</source>
        <translation>Interrupted</translation>
    </message>
    <message>
        <source>Datei oder Ordner nicht vorhanden</source>
        <translation>No such file or folder</translation>
    </message>
    <message>
        <source>Keine Berechtigung</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>Vorgang nicht erlaubt</source>
        <translation>Operation not permitted</translation>
    </message>
    <message>
        <source>Nur lesbares Dateisystem</source>
        <translation>Read-only file system</translation>
    </message>
    <message>
        <source>Kein Platz mehr auf dem Gerät</source>
        <translation>No space left on the device</translation>
    </message>
    <message>
        <source>Speicherkontingent überschritten</source>
        <translation>Disk quota exceeded</translation>
    </message>
    <message>
        <source>Datei zu groß</source>
        <translation>File too large</translation>
    </message>
    <message>
        <source>Zu viele offene Dateien</source>
        <translation>Too many open files</translation>
    </message>
    <message>
        <source>Zu viele offene Dateien im System</source>
        <translation>Too many open files in the system</translation>
    </message>
    <message>
        <source>Ein-/Ausgabefehler</source>
        <translation>Input/output error</translation>
    </message>
    <message>
        <source>Ist ein Ordner</source>
        <translation>Is a folder</translation>
    </message>
    <message>
        <source>Dateiname zu lang</source>
        <translation>File name too long</translation>
    </message>
    <message>
        <source>Zu viele Ebenen symbolischer Verknüpfungen</source>
        <translation>Too many levels of symbolic links</translation>
    </message>
    <message>
        <source>Nicht über Dateisystemgrenzen hinweg möglich</source>
        <translation>Not possible across file systems</translation>
    </message>
    <message>
        <source>Gerät oder Ressource belegt</source>
        <translation>Device or resource busy</translation>
    </message>
    <message>
        <source>Ist kein Ordner</source>
        <translation>Not a folder</translation>
    </message>
    <message>
        <source>Programmdatei wird gerade benutzt</source>
        <translation>Program file busy</translation>
    </message>
    <message>
        <source>Ungültiges Argument</source>
        <translation>Invalid argument</translation>
    </message>
    <message>
        <source>Nicht genügend Speicher</source>
        <translation>Not enough memory</translation>
    </message>
    <message>
        <source>Systemfehler %1</source>
        <translation>System error %1</translation>
    </message>
    <message>
        <source>Der Leser der Pipe hat sie geschlossen</source>
        <translation>Broken pipe</translation>
    </message>
    <message>
        <source>Ungültiger Dateideskriptor</source>
        <translation>Bad file descriptor</translation>
    </message>
    <message>
        <source>Ressource vorübergehend nicht verfügbar</source>
        <translation>Resource temporarily unavailable</translation>
    </message>
    <message>
        <source>Gerät oder Adresse nicht vorhanden</source>
        <translation>No such device or address</translation>
    </message>
    <message>
        <source>Gerät nicht vorhanden</source>
        <translation>No such device</translation>
    </message>
    <message>
        <source>Keine Positionierung möglich</source>
        <translation>Illegal seek</translation>
    </message>
    <message>
        <source>Datei existiert bereits</source>
        <translation>File exists</translation>
    </message>
    <message>
        <source>Ordner ist nicht leer</source>
        <translation>Directory not empty</translation>
    </message>
    <message>
        <source>Zu viele Verknüpfungen</source>
        <translation>Too many links</translation>
    </message>
    <message>
        <source>Wert zu groß für den Datentyp</source>
        <translation>Value too large for defined data type</translation>
    </message>
    <message>
        <source>Vorgang nicht unterstützt</source>
        <translation>Operation not supported</translation>
    </message>
    <message>
        <source>Funktion nicht implementiert</source>
        <translation>Function not implemented</translation>
    </message>
    <message>
        <source>Unpassender Steuerbefehl für das Gerät</source>
        <translation>Inappropriate ioctl for device</translation>
    </message>
    <message>
        <source>Veralteter Dateiverweis</source>
        <translation>Stale file handle</translation>
    </message>
    <message>
        <source>Dateisystem muss bereinigt werden</source>
        <translation>Structure needs cleaning</translation>
    </message>
    <message>
        <source>Keine Sperren verfügbar</source>
        <translation>No locks available</translation>
    </message>
    <message>
        <source>Ungültige Adresse</source>
        <translation>Bad address</translation>
    </message>
    <message>
        <source>Verbindung vom Gegenüber zurückgesetzt</source>
        <translation>Connection reset by peer</translation>
    </message>
    <message>
        <source>Nicht verbunden</source>
        <translation>Transport endpoint is not connected</translation>
    </message>
    <message>
        <source>Zeitüberschreitung</source>
        <translation>Connection timed out</translation>
    </message>
</context>
<context>
    <name>Terminal</name>
    <message>
        <source>j|ja</source>
        <translation>y|yes</translation>
    </message>
    <message>
        <source>%1 [j/N] </source>
        <translation>%1 [y/N] </translation>
    </message>
</context>
<context>
    <name>WrittenNotice</name>
    <message>
        <source>Verschlüsselt</source>
        <translation>Encrypted</translation>
    </message>
    <message>
        <source>Entschlüsselt</source>
        <translation>Decrypted</translation>
    </message>
    <message>
        <source>Umgewandelt</source>
        <translation>Converted</translation>
    </message>
    <message>
        <source>Im Ordner zeigen</source>
        <translation>Show in folder</translation>
    </message>
</context>
</TS>
