#include "app/JucesApplication.h"
#include "platform/DisplayCheck.h"

#include <iostream>

JUCE_CREATE_APPLICATION_DEFINE (JucesApplication)

int main (int argc, char* argv[])
{
    // Without a display JUCE would crash building the window: stop before anything is read or
    // written.
    if (const auto problem = DisplayCheck::findProblem(); problem.isNotEmpty())
    {
        std::cerr << JucesApplication::applicationName << ": " << problem << std::endl;
        return 1;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
