<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>QObject</name>
    <message>
        <source>Out Of Memory while creating an image.</source>
        <translation>Nicht genug Speicher, um ein Bild anzulegen.</translation>
    </message>
    <message>
        <source>There seems to be not enough usable memory.
You can work with smaller images or use a 64-bit version of this program to avoid this problem. %1 %2</source>
        <translation>Es scheint nicht genug nutzbarer Speicher vorhanden zu sein.
Arbeiten Sie mit kleineren Bildern oder verwenden Sie eine 64-Bit-Version dieses Programms, um das Problem zu vermeiden. %1 %2</translation>
    </message>
</context>
<context>
    <name>kv::qt::widget_fold</name>
    <message>
        <source>fold</source>
        <translation>einklappen</translation>
    </message>
    <message>
        <source>unfold</source>
        <translation>ausklappen</translation>
    </message>
</context>
</TS>
