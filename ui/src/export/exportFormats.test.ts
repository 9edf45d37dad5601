import { describe, expect, it } from "vitest";
import { ALL_EXPORT_OPTIONS, imageRenderOptions, reportRenderOptions } from "./exportOptions";
import { imagePdfPage } from "./imagePdfPage";

describe("imagePdfPage", () => {
  it.each([
    ["an empty board's PNG", 520, 280, { width: 568, height: 328, orientation: "landscape", imageWidth: 520, imageHeight: 280 }],
    ["a square image", 400, 400, { width: 448, height: 448, orientation: "landscape", imageWidth: 400, imageHeight: 400 }],
    ["a tall image", 300, 900, { width: 348, height: 948, orientation: "portrait", imageWidth: 300, imageHeight: 900 }],
    ["an image exactly at the limit", 14352, 100, { width: 14400, height: 148, orientation: "landscape", imageWidth: 14352, imageHeight: 100 }],
    // Wider than the writer's page: shrunk onto it whole, proportions kept.
    ["a wide image", 28704, 500, { width: 14400, height: 298, orientation: "landscape", imageWidth: 14352, imageHeight: 250 }],
    ["a tall image beyond the limit", 1000, 143520, { width: 148, height: 14400, orientation: "portrait", imageWidth: 100, imageHeight: 14352 }],
  ])("%s", (_name, width, height, page) => {
    expect(imagePdfPage(width, height)).toEqual({ ...page, imageX: 24, imageY: 24 });
  });
});

describe("render options", () => {
  const some = { ...ALL_EXPORT_OPTIONS, labels: false, critical: false };
  it.each([
    ["png", "png", 2],
    ["pdf", "png", 2],
    ["svg", "svg", 1],
  ] as const)("%s renders a %s at scale %d with padding 60 and never the grid", (format, rendered, scale) => {
    expect(imageRenderOptions(format, some)).toEqual({
      format: rendered,
      includeGrid: false,
      includeIcons: true,
      includeLabels: false,
      includePrivilege: true,
      includeCriticalScores: false,
      scale,
      padding: 60,
    });
  });
  it("the report's image is drawn as the one-page PDF's", () => {
    expect(reportRenderOptions(some)).toEqual(imageRenderOptions("pdf", some));
  });
});
