#include "account/SigninComponent.h"

SigninComponent::SigninComponent (juce::ActionListener* listener)
{
    addActionListener (listener);
    setSize (500, 300);
}

SigninComponent::~SigninComponent() = default;

void SigninComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void SigninComponent::resized()
{
}
