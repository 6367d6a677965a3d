#pragma once

// The QuickTime movie library: reads a movie atom by atom, edits what the application needs and
// writes it back, keeping every other byte. No Qt in here.
//
// Making a poster movie from a JPEG (the framework's editable movies):
//
//     auto still = EditableMovie::openStillImage(mediaFolder / "clip_5.jpg");   // one frame
//     auto poster = EditableMovie::create(mediaFolder / "clip_KVR.mov");        // new, empty file
//     poster->setSaveOnClose(true);
//     poster->appendMovieSegment(*still, 0, still->duration(), true);
//     // written when poster is released (or at poster->close(), which returns the outcome)
//
// Copying a template's sprite track into it (the media plugin):
//
//     VantelMovie movie(posterFile, false), sprite(templateFile, false);
//     VantelGraphicsContext gc;  VantelRect cell;  cell.width = 320;  cell.height = 240;
//     movie.setQtDuration(sprite.qtDuration());
//     VantelTrack last = sprite.qtTrack(sprite.qtTracksCount() - 1);
//     gc.srcBounds = last.qtBounds();  gc.dstBounds = cell;  last.qtDisplayProperties(gc);
//     movie.qtInsertTrack(sprite.qtTrack(0), std::nullopt, true);
//     movie.qtTrack(movie.qtTracksCount() - 1).setQtTrackLayer(-100);   ...   movie.qtFlush();
//
// The Vantel calls never throw: a failure leaves things as they were and sits in lastError(); a
// track number the movie lacks gives an invalid track on which every call does nothing. Everything
// below them (AtomMovie, Atom, the typed header and table views) returns Result<T>/Status.

#include "quicktime/atommovie.h"
#include "quicktime/editablemovie.h"
#include "quicktime/jpegmovie.h"
#include "quicktime/qtatomcontainer.h"
#include "quicktime/vantelcontainer.h"
#include "quicktime/vantelgraphicscontext.h"
#include "quicktime/vantelmovie.h"
#include "quicktime/vantelrect.h"
#include "quicktime/vanteltrack.h"
