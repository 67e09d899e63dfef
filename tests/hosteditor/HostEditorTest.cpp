#include "tests/host/PluginHost.h"
#include "tests/hosteditor/XDisplayAccess.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    void pumpFor (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (5);
    }
}

TEST (HostEditor, Prototype)
{
    PluginHost host;
    auto instance = host.create (48000.0, 256);
    ASSERT_NE (instance, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    std::cout << "size " << editor->getWidth() << "x" << editor->getHeight() << " screen " << XDisplayAccess::screenArea().toString() << std::endl;
    editor->setTopLeftPosition (10, 10);
    editor->addToDesktop (0);
    editor->setVisible (true);
    pumpFor (1500);
    auto image = XDisplayAccess::capture (*editor);
    ASSERT_TRUE (image.isValid());
    GuiTest::writeSnapshot (image, "host-editor-prototype");
    juce::AudioProcessorParameter* volume = nullptr;
    for (auto* p : instance->getParameters())
        if (p->getName (100) == "Volume")
            volume = p;
    const float before = volume->getValue();
    XDisplayAccess::press ({ 270, 29 });
    pumpFor (100);
    for (int x = 265; x >= 160; x -= 5)
    {
        XDisplayAccess::moveTo ({ x, 29 });
        pumpFor (20);
    }
    XDisplayAccess::release ({ 160, 29 });
    pumpFor (300);
    std::cout << "volume " << before << " -> " << volume->getValue() << std::endl;
    editor.reset();
    pumpFor (200);
}
