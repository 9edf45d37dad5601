import { describe, expect, it } from "vitest";
import { holdsPng, dataUrlBase64 } from "./dataUrl";
import { ALL_EXPORT_OPTIONS, imageRenderOptions, reportRenderOptions } from "./exportOptions";
import { imagePdfPage } from "./imagePdfPage";
import { svgWrapping } from "./svgDocument";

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

describe("svgWrapping", () => {
  it("is an SVG document of the image's size holding the PNG at that size", () => {
    const png = "data:image/png;base64,iVBORw0KGgo=";
    const svg = svgWrapping(png, 320, 200);
    const document = new DOMParser().parseFromString(svg, "image/svg+xml");
    const root = document.documentElement;
    expect(root.namespaceURI).toBe("http://www.w3.org/2000/svg");
    expect([root.getAttribute("width"), root.getAttribute("height"), root.getAttribute("viewBox")]).toEqual(["320", "200", "0 0 320 200"]);
    const images = root.getElementsByTagName("image");
    expect(images).toHaveLength(1);
    expect([images[0].getAttribute("href"), images[0].getAttribute("width"), images[0].getAttribute("height")]).toEqual([png, "320", "200"]);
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
      ...(format === "pdf" ? { withPixels: true } : {}),
    });
  });
  it("the report's image is the one-page PDF's, a PNG with its pixels", () => {
    expect(reportRenderOptions(some)).toEqual({ ...imageRenderOptions("png", some), withPixels: true });
  });
});

describe("data URLs", () => {
  it.each([
    ["data:image/png;base64,iVBOR", true],
    ["data:,", false],
    ["data:image/png;base64,", false],
  ])("%s holds a PNG: %s", (url, holds) => {
    expect(holdsPng(url)).toBe(holds);
  });
  it("takes the Base64 part after the first comma", () => {
    expect(dataUrlBase64("data:image/png;base64,AB,CD")).toBe("AB,CD");
  });
});
