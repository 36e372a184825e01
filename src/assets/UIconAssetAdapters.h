#pragma once

#include "UIconAssetLib.h"

#include <document/UZorvIconAssetData.h>

/**
 * A library icon as the value a component keeps: made for one assignment.
 * Making it reads the library picture and writes its temporary copy, so the
 * component gets a file it can read again after the library is gone.
 */
class TIconAssetAdapter : public TIconAssetData
{
public:
    explicit TIconAssetAdapter(TZorvIconAsset &AAsset)
    {
        SetID(AAsset.ID());
        SetURL(AAsset.GetURL());
        SetBitmap(AAsset.GetBitmap());
    }
};

/** A glyph as the value a component keeps: its library's name, code point and temporary file. */
class TSvgAssetAdapter : public TSvgAssetData
{
public:
    explicit TSvgAssetAdapter(TZorvSvgAsset &AAsset)
    {
        SetFontName(AAsset.GetLibName());
        SetFontCode(AAsset.Code());
        SetURL(AAsset.GetURL());
    }
};
