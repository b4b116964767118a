#pragma once

class NowPlayingCard;

// What a screen reader finds in the panel beyond its real widgets. The now-playing card paints
// its heading, title, position and progress bar itself; its accessible interface lists them as
// children of their own (heading, label, progress bar with a 0-100 value) between the transport
// buttons, in reading order, and tells assistive technology when they change.
namespace PanelAccessibility {

// Registers the interface factory; once per process, before the first card is asked for.
void install();

// The card's texts (heading, title, position) may have changed; announces those that did.
void cardTextsChanged(NowPlayingCard *card);
// The progress bar's value changed.
void progressChanged(NowPlayingCard *card);

} // namespace PanelAccessibility
