/*
 * Draws a device's connection statistics as stacked graphs and exports their history on request.
 * The window owns the zoom slider and shares its value with the graphs, so a zoom change needs
 * only a repaint, and a timer repaints them to show new samples. Within a graph, layOut yields the
 * rectangles, getTexts builds the labels in a fixed order, and paint walks that list by index
 * while drawLine adds the curves. Samples in view, full scale and time axis depend on the same
 * width and zoom, so a new point spacing must be carried through them together.
 */
#include "diagnostics/views/ConnectionAnalysisComponent.h"

#include "core/DialogService.h"
#include "model/ProjectFiles.h"
#include "ui/ZarvinLookAndFeel.h"

#include <cmath>

namespace
{
// Index of the latest sample when counting from the oldest, so newest - j lies j samples back.
constexpr int newest = ConnectionAnalyser::historySize - 1;
constexpr int titleBarHeight = 20;
const juce::Colour orange{0xffffa500};
// The cast selects the overload that takes alpha as 0 to 255; 13 is about 5 % opaque.
const juce::Colour fullScaleColour = juce::Colours::white.withAlpha ((juce::uint8) 13);

juce::String withUnit (float value, const juce::String& unit)
{
    return juce::String (value, 1) + unit;
}
} // namespace

//==============================================================================
ConnectionStatisticGraph::ConnectionStatisticGraph (ConnectionAnalyser& source, int id, const juce::Value& zoomValue)
    : analyser (&source)
    , statisticId (id)
{
    // Refers to the slider's value instead of copying it, so getZoom reads the current zoom
    // without a listener.
    zoom.referTo (zoomValue);
    toggleButton.setButtonText ("Hide");
    // The click handler derives the toggle state from hidden, so the button must not flip it as
    // well.
    toggleButton.setClickingTogglesState (false);
    toggleButton.setColour (juce::TextButton::buttonColourId, findColour (ZarvinLookAndFeel::whiteTint1ColourId));
    toggleButton.onClick = [this]
    {
        hidden = !hidden;
        toggleButton.setButtonText (hidden ? "Show" : "Hide");
        toggleButton.setToggleState (hidden, juce::dontSendNotification);

        // The parent's own size has not changed, so it is laid out explicitly. It reads isHidden,
        // hence hidden is flipped first.
        if (auto* parent = getParentComponent())
            parent->resized();
    };
    addAndMakeVisible (toggleButton);
}

juce::Colour ConnectionStatisticGraph::streamColour (int index)
{
    static const juce::Colour colours[] = {juce::Colour (0xff25cfc2), juce::Colour (0xfffc26ad),
                                           juce::Colour (0xff00ff14)};
    // From the fourth stream on, label and line are drawn invisibly, but the stream still takes a
    // cell and counts towards the average and the full scale.
    return juce::isPositiveAndBelow (index, 3) ? colours[index] : juce::Colours::transparentBlack;
}

int ConnectionStatisticGraph::samplesInView (int width, double zoomPercent)
{
    // One point is drawn per two pixels, each 100 / zoom samples further back. A width of 760
    // gives 380 samples at 100 %, 760 at 50 % and 127 at 300 %, rounded up from 126.67.
    return (int) std::ceil ((double) (width / 2) * 100.0 / zoomPercent);
}

void ConnectionStatisticGraph::resized()
{
    // The button sits 2 pixels inside a 40-pixel slot at the right of the title bar, which makes
    // it 36 by 16 at full size.
    const int w = juce::jmin (getWidth(), 40);
    toggleButton.setBounds (getWidth() - w + 2, 2, juce::jmax (w - 4, 0),
                            juce::jmax (juce::jmin (getHeight(), titleBarHeight) - 4, 0));
}

// Strokes one ring in the colour the caller has set, then changes the graphics colour for the
// full-scale line and number. A caller must therefore set its colour again before each call.
void ConnectionStatisticGraph::drawLine (juce::Graphics& g, StatisticHistory& ring, float fullScale,
                                         juce::Rectangle<int> plot, double zoomPercent)
{
    const float x0 = (float) plot.getX(), y0 = (float) plot.getY();
    const float w = (float) plot.getWidth(), h = (float) plot.getHeight();

    // Written as negated comparisons so that a NaN scale also ends in the flat baseline instead of
    // reaching the division below.
    if (!(fullScale > 0.000001f) || !(fullScale < 100000.0f))
    {
        g.drawLine (x0, y0 + h, x0 + w, y0 + h, 1.0f);
        return;
    }

    const int width = getWidth();
    // At 50 % the step is 2 and every second sample is passed over; at 300 % it is a third, so
    // points fall between samples and are interpolated.
    const double step = 100.0 / zoomPercent;
    double position = 0.0;

    // One path stroked once, from the newest sample at the right edge leftwards.
    juce::Path curve;

    for (int i = 0; i < width; i += 2)
    {
        const int j = (int) std::floor (position);
        // f is the weight of the older neighbour: position 2.25 mixes 0.75 of the sample two back
        // with 0.25 of the one three back. Positions before the ring's start read as 0.
        const float f = (float) (position - j);
        const float v = ((1.0f - f) * ring.get (newest - j) + f * ring.get (newest - 1 - j)) / fullScale;

        if (i == 0)
            curve.startNewSubPath ((float) (width - i), y0 + h - v * h);
        else
            curve.lineTo ((float) (width - i), y0 + h - v * h);

        position += step;
    }

    g.strokePath (curve, juce::PathStrokeType (1.0f));

    g.setColour (fullScaleColour);
    g.drawLine (x0, y0, x0 + w, y0, 1.0f);
    g.drawText (juce::String (fullScale, 1), plot.getX() + 10, plot.getY() - 20, 100, 20,
                juce::Justification::centredLeft, false);
}

juce::StringArray ConnectionStatisticGraph::timeAxisLabels (int width, int samples)
{
    juce::StringArray labels;
    int remaining = juce::jmax (width - 20, 0);
    // Pixels per 60 samples: a width of 760 showing 380 samples gives 740 * 60 / 380 = 116. The
    // product is formed in 64 bits to avoid overflow, and zero samples give 0, leaving just "Now".
    const int minute = samples > 0 ? (int) ((juce::int64) remaining * 60 / samples) : 0;
    // In that example 116 exceeds 76, a tenth of the width, so the long wording is used. With 760
    // samples the cell is 58 and the short wording applies.
    const bool longForm = minute > juce::roundToInt (width * 0.1);

    labels.add ("Now");
    remaining -= juce::jmin (remaining, minute);

    // A label is added while at least half a cell is left: 740 pixels in cells of 116 give "Now"
    // and five more, and the last 44 pixels stay empty. A zero cell is excluded because it would
    // never use up remaining.
    for (int n = 1; minute > 0 && remaining >= minute / 2; ++n)
    {
        if (longForm)
            labels.add (juce::String (n) + (n == 1 ? " min ago" : " mins ago"));
        else
            labels.add (juce::String (n) + (n == 1 ? "m ago" : " m ago"));

        remaining -= juce::jmin (remaining, minute);
    }

    return labels;
}

// Cuts strips off the local bounds, each limited to what is left, so a small component gets empty
// rectangles, not negative ones. At a height of 193 the plot keeps 193 - 20 - 20 - 40 - 10 = 103
// pixels.
ConnectionStatisticGraph::Layout ConnectionStatisticGraph::layOut() const
{
    Layout layout;
    auto area = getLocalBounds();
    layout.titleBar = area.removeFromTop (juce::jmin (area.getHeight(), titleBarHeight));

    if (hidden)
        return layout;

    // Taken off before background is stored, so the background fill leaves the axis strip
    // uncovered.
    layout.axis = area.removeFromBottom (juce::jmin (20, area.getHeight()));
    layout.background = area;
    layout.band = area.removeFromTop (juce::jmin (40, area.getHeight()));
    area.removeFromTop (juce::jmin (10, area.getHeight()));
    layout.plot = area;
    return layout;
}

double ConnectionStatisticGraph::getZoom() const
{
    // The lower limit also keeps a zero out of the divisions by zoom.
    return juce::jlimit (50.0, 300.0, (double) zoom.getValue());
}

int ConnectionStatisticGraph::getSamplesInView() const
{
    return samplesInView (getWidth(), getZoom());
}

juce::Rectangle<int> ConnectionStatisticGraph::getPlotArea() const
{
    return layOut().plot;
}

float ConnectionStatisticGraph::getFullScale() const
{
    const auto& statistic = analyser->getStatistic (statisticId);
    // getMaximum includes both ends, so this spans one sample more than the view: the older
    // neighbour that drawLine blends in at the left edge.
    const int oldest = newest - getSamplesInView();
    float fullScale = 0.0f;

    if (statistic.deviceTotal)
        fullScale = analyser->getTotalBuffer (statisticId).getMaximum (oldest, newest);
    else
        for (int i = 0; i < analyser->getNumStreams(); ++i)
            if (auto stream = analyser->getStream (i))
                fullScale = juce::jmax (fullScale, stream->getBuffer (statisticId).getMaximum (oldest, newest));

    // The streams share one scale so that their heights compare, and the floor keeps tiny values
    // from being stretched over the whole plot.
    return juce::jmax (fullScale, statistic.minimumFullScale);
}

// paint finds its texts by position in this list, so a text added, dropped or moved here needs the
// same change there.
std::vector<GraphText> ConnectionStatisticGraph::getTexts() const
{
    const auto layout = layOut();
    const auto& statistic = analyser->getStatistic (statisticId);
    std::vector<GraphText> texts;
    texts.push_back ({statistic.name, layout.titleBar.withTrimmedLeft (5), juce::Colours::white});

    if (hidden)
        return texts;

    const int width = getWidth();
    const int textY = layout.band.getY() + 2;
    const int textHeight = juce::jmax (layout.band.getHeight() - 4, 0);
    const int numStreams = analyser->getNumStreams();
    int bandRight = width - 10;
    float sum = 0.0f;

    for (int i = 0; i < numStreams; ++i)
    {
        auto stream = analyser->getStream (i);
        const auto value = stream->getBuffer (statisticId).get (newest);
        // Summed before the perStream test, because the average needs the value even when the
        // stream has no label of its own.
        sum += value;

        if (!statistic.perStream)
            continue;

        // Cells run from the right edge leftwards, at x = 630 and then 510 for a width of 760, and
        // shrink to 0 once the band is full.
        const int cell = juce::jmin (120, juce::jmax (bandRight - 10, 0));
        texts.push_back ({stream->getName() + ": " + withUnit (value, statistic.unit),
                          {bandRight - cell, textY, cell, textHeight},
                          streamColour (i)});
        bandRight -= cell;
    }

    // The total or average gets what the stream cells have left over, up to 160 pixels.
    const juce::Rectangle<int> totalArea (10, textY, juce::jmin (160, juce::jmax (bandRight - 10, 0)), textHeight);

    if (statistic.deviceTotal)
        texts.push_back ({"Total: " + withUnit (analyser->getTotalBuffer (statisticId).get (newest), statistic.unit),
                          totalArea, orange});
    else if (numStreams > 0)
        texts.push_back ({"Average: " + withUnit (sum / (float) numStreams, statistic.unit), totalArea, orange});

    texts.push_back ({juce::String (getFullScale(), 1),
                      {layout.plot.getX() + 10, layout.plot.getY() - 20, 100, 20},
                      fullScaleColour});

    // The time axis: a minute's cell each, from "Now" at the right.
    const int samples = getSamplesInView();
    // The same arithmetic as in timeAxisLabels; the two must agree for the cells to match the
    // labels.
    int remaining = juce::jmax (width - 20, 0);
    const int minute = samples > 0 ? (int) ((juce::int64) remaining * 60 / samples) : 0;

    for (auto& label : timeAxisLabels (width, samples))
    {
        // The last cell may be narrower than a minute. Texts are right-justified in their cells,
        // so with cells of 116 "1 min ago" ends 116 pixels left of "Now".
        const int cell = juce::jmin (remaining, minute);
        texts.push_back (
            {label,
             {remaining - cell + 10, layout.axis.getY() + 2, cell, juce::jmax (layout.axis.getHeight() - 4, 0)},
             juce::Colours::white});
        remaining -= cell;
    }

    return texts;
}

void ConnectionStatisticGraph::paint (juce::Graphics& g)
{
    const auto layout = layOut();
    const auto& statistic = analyser->getStatistic (statisticId);
    const auto texts = getTexts();

    g.setColour (findColour (ZarvinLookAndFeel::grey3ColourId));
    g.fillRect (layout.titleBar);
    g.setColour (texts[0].colour);
    g.drawText (texts[0].text, texts[0].area, juce::Justification::centredLeft, false);

    if (hidden)
        return;

    g.setColour (findColour (ZarvinLookAndFeel::grey1ColourId));
    g.fillRect (layout.background);

    const double zoomPercent = getZoom();
    const float fullScale = getFullScale();
    const int numStreams = analyser->getNumStreams();
    // Index of the next text to draw; entry 0, the title, is already painted.
    size_t next = 1;

    // Each stream's label and line, then the total's (or the average's label).
    if (statistic.perStream)
    {
        for (int i = 0; i < numStreams; ++i, ++next)
        {
            // Set once for both the label and the line, since drawLine starts in the current
            // colour.
            g.setColour (texts[next].colour);
            g.drawText (texts[next].text, texts[next].area, juce::Justification::centred, false);
            drawLine (g, analyser->getStream (i)->getBuffer (statisticId), fullScale, layout.plot, zoomPercent);
        }
    }

    // Mirrors the condition under which getTexts adds a total or an average; if they differed, the
    // later texts would be drawn from the wrong index.
    if (statistic.deviceTotal || numStreams > 0)
    {
        g.setColour (texts[next].colour);
        g.drawText (texts[next].text, texts[next].area, juce::Justification::centredLeft, false);
        ++next;

        if (statistic.deviceTotal)
        {
            g.setColour (orange);
            drawLine (g, analyser->getTotalBuffer (statisticId), fullScale, layout.plot, zoomPercent);
        }
    }

    ++next; // the full scale, drawn with each line

    g.setColour (juce::Colours::white);
    for (; next < texts.size(); ++next)
        g.drawText (texts[next].text, texts[next].area, juce::Justification::centredRight, false);
}

//==============================================================================
ConnectionAnalysisComponent::ConnectionAnalysisComponent (ConnectionAnalyser& source)
    : analyser (source)
{
    zoomSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    zoomSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    zoomSlider.setRange (50.0, 300.0);
    zoomSlider.setValue (100.0, juce::dontSendNotification);
    zoomSlider.setTextValueSuffix ("%");
    // Repainting the window also repaints the graphs inside it, which then read the new zoom.
    zoomSlider.onValueChange = [this] { repaint(); };
    addAndMakeVisible (zoomSlider);

    exportButton.setButtonText ("Export...");
    exportButton.setClickingTogglesState (false);
    exportButton.onClick = [this] { exportWithDialog(); };
    addAndMakeVisible (exportButton);

    zoomLabel.setText ("Zoom", juce::dontSendNotification);
    addAndMakeVisible (zoomLabel);

    // Created before setSize, because that call triggers resized, which places the graphs.
    for (int id = 0; id < 3; ++id)
    {
        graphs.push_back (std::make_unique<ConnectionStatisticGraph> (analyser, id, zoomSlider.getValueObject()));
        addAndMakeVisible (*graphs.back());
    }

    setSize (800, 700);
    startTimer (500);
}

ConnectionAnalysisComponent::~ConnectionAnalysisComponent()
{
    // The timer base is destroyed after the members, so it is stopped while the graphs still
    // exist.
    stopTimer();
}

void ConnectionAnalysisComponent::timerCallback()
{
    for (auto& graph : graphs)
        graph->repaint();
}

juce::File ConnectionAnalysisComponent::exportWithDialog()
{
    const auto folder = DialogService::chooseFolder ("Please select where you would like to save the data...",
                                                     ProjectFiles::getDefaultFolder());

    // Without a folder nothing is written, and the caller gets a null file.
    if (folder == juce::File())
        return {};

    return analyser.exportCsv (folder);
}

void ConnectionAnalysisComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey2ColourId));
}

void ConnectionAnalysisComponent::resized()
{
    const int w = juce::jmax (getWidth() - 40, 0);
    const int h = juce::jmax (getHeight() - 40, 0);
    const int r = juce::jmin (h, 20);

    const int exportWidth = juce::jmin (w, 80);
    exportButton.setBounds (20 + w - exportWidth, 20, exportWidth, r);
    // The rest of the row goes to label, gap and slider in that order, so the slider is the first
    // to shrink in a narrow window.
    int rest = w - exportWidth;
    const int labelWidth = juce::jmin (rest, 40);
    zoomLabel.setBounds (20, 20, labelWidth, r);
    rest -= labelWidth;
    const int gap = juce::jmin (rest, 10);
    rest -= gap;
    zoomSlider.setBounds (20 + labelWidth + gap, 20, juce::jmin (rest, 200), r);

    // Height below the control row and its 20-pixel gap: 700 - 40 - 20 - 20 = 620 in the default
    // window.
    int remaining = juce::jmax (h - r - 20, 0);
    int y = 60;
    const int count = (int) graphs.size();
    int numHidden = 0;

    for (auto& graph : graphs)
        numHidden += graph->isHidden() ? 1 : 0;

    const int numVisible = count - numHidden;
    // Gaps and the 40 pixels of each hidden graph come off first. Of 620 pixels, three visible
    // graphs get (620 - 40) / 3 = 193 each; with one hidden, the other two get 270.
    const int share =
        numVisible > 0 ? (int) ((float) (remaining - 20 * (count - 1) - 40 * numHidden) / (float) numVisible) : 0;

    for (auto& graph : graphs)
    {
        // In a low window share can be negative, so the height is held between 0 and what is left.
        const int height = juce::jmax (0, juce::jmin (remaining, graph->isHidden() ? 40 : share));
        graph->setBounds (20, y, w, height);
        y += height + 20;
        remaining = juce::jmax (0, remaining - height - 20);
    }
}
