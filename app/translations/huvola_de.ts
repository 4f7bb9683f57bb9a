<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>dialog_saving</name>
    <message>
        <source>Saving...</source>
        <translation>Speichern...</translation>
    </message>
    <message>
        <source>Saving... please wait...</source>
        <translation>Speichern... bitte warten...</translation>
    </message>
</context>
</TS>
