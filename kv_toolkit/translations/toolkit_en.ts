<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>Out Of Memory while creating an image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There seems to be not enough usable memory.
You can work with smaller images or use a 64-bit version of this program to avoid this problem. %1 %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
