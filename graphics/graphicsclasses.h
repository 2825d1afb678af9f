#pragma once

// Registers the stream creators of the graphics classes, in this order: 311 Graphic,
// 312 GraphicList, 313 MultiGraphic, 317 GrText, 320 XAxis, 321 YAxis, 315 Plot, 352 ColorTable,
// then 316 GrTextLine, the lines that texts are stored with.
// The application calls it last in its class registration.
void registerGraphicsClasses();
